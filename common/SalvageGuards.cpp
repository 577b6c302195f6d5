/*
 * Ties the take-up-again event to one fixed per-process name, so the store's open and the mirror's
 * raise always meet.
 */
#include "SalvageGuards.h"

#include "ProcessEvents.h"

namespace salvage_guards {

std::wstring TakeUpAgainName() { return process_events::HistoryEventName(L"TakeUpSalvage"); }

UniqueHandle OpenTakeUpAgain() { return process_events::OpenProcessEvent(TakeUpAgainName()); }

bool RaiseTakeUpAgain() { return process_events::RaiseProcessEvent(TakeUpAgainName()); }

}  // namespace salvage_guards
