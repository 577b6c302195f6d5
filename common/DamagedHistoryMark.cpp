#include "DamagedHistoryMark.h"

#include <windows.h>

#include <cwchar>
#include <mutex>
#include <vector>

#include "FileIdentity.h"
#include "ProcessEvents.h"
#include "UniqueHandle.h"

namespace damaged_history_mark {
namespace {

// The marks this module made, open for the rest of the process. Namespace
// statics: made when the module loads.
std::mutex g_lock;
std::vector<UniqueHandle> g_marks;

}  // namespace

std::wstring Name(const std::wstring& path) {
    FileIdentity identity;
    if (IdentifyFile(path, identity) != ERROR_SUCCESS) return {};
    wchar_t key[32] = {};
    std::swprintf(key, 32, L"-%08lx-%08lx%08lx", static_cast<unsigned long>(identity.volumeSerial),
                  static_cast<unsigned long>(identity.indexHigh), static_cast<unsigned long>(identity.indexLow));
    return process_events::HistoryEventName(L"NotSetAside") + key;
}

bool Mark(const std::wstring& path) {
    const std::wstring name = Name(path);
    if (name.empty()) return false;
    UniqueHandle mark(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    if (!mark) return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) return true;  // marked before: one handle keeps it
    std::lock_guard<std::mutex> guard(g_lock);
    g_marks.push_back(std::move(mark));
    return true;
}

bool IsMarked(const std::wstring& path) {
    const std::wstring name = Name(path);
    return !name.empty() && UniqueHandle(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()));
}

}  // namespace damaged_history_mark
