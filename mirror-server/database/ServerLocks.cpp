#include "ServerLocks.h"

namespace {
thread_local int t_heldLocks = 0;
}  // namespace

bool ThisThreadHoldsServerLocks() { return t_heldLocks > 0; }

namespace server_locks_detail {
void Entered() { ++t_heldLocks; }
void Left() { --t_heldLocks; }
}  // namespace server_locks_detail
