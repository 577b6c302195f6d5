#include "PoisonedFrees.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
std::atomic<int> g_poisoning{0};
}  // namespace

namespace testsupport {

PoisonedFrees::PoisonedFrees() { ++g_poisoning; }
PoisonedFrees::~PoisonedFrees() { --g_poisoning; }

}  // namespace testsupport

// The runtime's operator new takes its blocks from malloc, so their size is
// known here.
void operator delete(void* block) noexcept {
    if (!block) return;
    if (g_poisoning.load() == 0) {
        std::free(block);
        return;
    }
    std::memset(block, 0xDD, _msize(block));  // kept, never reused
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
