/*
 * Negative positions give nothing; parity picks the side.
 */
#include "BackgroundRule.h"

std::vector<int> StylesSharingBackground(int position) {
    if (position < 0) return {};
    if (position % 2 == 0) return {position, 0, 2, 6};
    return {position, 1, 3};
}
