/*
 * Keeps one atomic flag per Read. FailOnce sets a flag, and whichever of TakeBack or Statement
 * sees it first clears it, so each failure that was set is used once at most.
 */
#include "CopyFaults.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace copy_faults {

namespace {

std::array<std::atomic<bool>, static_cast<std::size_t>(Read::kCount)> g_due{};

}  // namespace

void FailOnce(Read read) { g_due[static_cast<std::size_t>(read)] = true; }

bool TakeBack(Read read) { return g_due[static_cast<std::size_t>(read)].exchange(false); }

std::string Statement(Read read, std::string sql) {
    if (!g_due[static_cast<std::size_t>(read)].exchange(false)) return sql;
    return "select * from [a read made to fail];";
}

}  // namespace copy_faults
