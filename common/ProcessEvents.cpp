/*
 * Builds per-process event names and creates, opens or sets those named Win32 events.
 */
#include "ProcessEvents.h"

#include <windows.h>

namespace process_events {

std::wstring HistoryEventName(const wchar_t* what) {
    return std::wstring(L"Local\\KelvarinHistory") + what + L"-" + std::to_wstring(GetCurrentProcessId());
}

UniqueHandle OpenProcessEvent(const std::wstring& name) {
    return UniqueHandle(CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
}

bool RaiseProcessEvent(const std::wstring& name) {
    // Opening rather than creating fails once no handle to the event is open, so an unheard raise
    // leaves nothing behind.
    UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    return event && SetEvent(event.Get());
}

}  // namespace process_events
