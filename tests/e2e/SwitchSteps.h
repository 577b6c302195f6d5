#pragma once
#include "Run.h"

namespace e2e {

// In the account switcher, choose the second account: the favourite is
// stored, the host restarts and follows that account.
void SwitchAccounts(Run& run);

}  // namespace e2e
