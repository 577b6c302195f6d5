#include "HistoryRefillSignal.h"

#include <windows.h>

namespace history_refill_signal {

std::wstring Name() { return L"Local\\KelvarinHistoryRefill-" + std::to_wstring(GetCurrentProcessId()); }

UniqueHandle Open() { return UniqueHandle(CreateEventW(nullptr, FALSE, FALSE, Name().c_str())); }

void Raise() {
    UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, Name().c_str()));
    if (event) SetEvent(event.Get());
}

}  // namespace history_refill_signal
