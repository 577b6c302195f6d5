/*
 * Maps an account's chat count to its chats per import batch.
 */
#include "ImportBatches.h"

int ImportBatchSize(long chatCount) {
    const long q = chatCount / 10;
    if (q <= 1) return 10;
    if (q <= 10) return 5;
    if (q <= 100) return 10;
    return 100;
}
