/*
 * Keeps the module lock count in one process-wide atomic, so LockModule and UnlockModule can be
 * called from any thread.
 */
#include "Module.h"

#include <atomic>

#include "ModulePath.h"

namespace winlib {
namespace {
std::atomic<long> g_lockCount{0};
}  // namespace

void LockModule() noexcept { ++g_lockCount; }
void UnlockModule() noexcept { --g_lockCount; }
long ModuleLockCount() noexcept { return g_lockCount.load(); }

std::wstring CodeModulePath() { return GetModulePath(); }

}  // namespace winlib
