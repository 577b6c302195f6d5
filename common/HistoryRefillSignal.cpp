#include "HistoryRefillSignal.h"

#include "ProcessEvents.h"

namespace history_refill_signal {

std::wstring Name() { return process_events::HistoryEventName(L"Refill"); }

UniqueHandle Open() { return process_events::OpenProcessEvent(Name()); }

bool Raise() { return process_events::RaiseProcessEvent(Name()); }

}  // namespace history_refill_signal
