#include "HistoryRefillSignal.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <mutex>
#include <vector>

#include "ProcessEvents.h"

namespace history_refill_signal {

namespace {

// Every HeldHistory of this module. Namespace statics: made when the module
// loads, so they outlive a holder inside a static made later.
std::mutex g_heldLock;
std::vector<const HeldHistory*> g_held;

// The full path in upper case: both sides name the file from the same
// setting, but may spell it differently (case, separators, relative parts).
std::wstring NormalisedPath(const std::wstring& path) {
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        full.empty() ? 0 : GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        full = path;
    else
        full.resize(length);
    if (!full.empty()) CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    return full;
}

// A path cannot go into an event's name as it is (backslashes, length):
// FNV-1a over its normalised UTF-16 units, as 16 hex digits.
std::wstring PathKey(const std::wstring& path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t unit : NormalisedPath(path)) {
        hash ^= static_cast<std::uint16_t>(unit);
        hash *= 1099511628211ull;
    }
    wchar_t text[17] = {};
    std::swprintf(text, 17, L"%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

std::wstring Name(const std::wstring& historyPath) {
    return process_events::HistoryEventName(L"Refill") + L"-" + PathKey(historyPath);
}

UniqueHandle Open(const std::wstring& historyPath) { return process_events::OpenProcessEvent(Name(historyPath)); }

bool Raise(const std::wstring& historyPath) { return process_events::RaiseProcessEvent(Name(historyPath)); }

HeldHistory::HeldHistory(std::wstring historyPath) : m_path(std::move(historyPath)), m_event(Open(m_path)) {
    std::lock_guard<std::mutex> guard(g_heldLock);
    g_held.push_back(this);
}

HeldHistory::~HeldHistory() {
    std::lock_guard<std::mutex> guard(g_heldLock);
    g_held.erase(std::remove(g_held.begin(), g_held.end(), this), g_held.end());
}

bool Raise() {
    std::vector<std::wstring> paths;
    {
        std::lock_guard<std::mutex> guard(g_heldLock);
        for (const HeldHistory* held : g_held) paths.push_back(held->Path());
    }
    bool heard = false;
    for (const std::wstring& path : paths) heard = Raise(path) || heard;
    return heard;
}

std::wstring ReadAgainName() { return process_events::HistoryEventName(L"ReadAgain"); }

UniqueHandle OpenReadAgain() { return process_events::OpenProcessEvent(ReadAgainName()); }

bool RaiseReadAgain() { return process_events::RaiseProcessEvent(ReadAgainName()); }

}  // namespace history_refill_signal
