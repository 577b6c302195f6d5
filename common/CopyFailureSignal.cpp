#include "CopyFailureSignal.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "ProcessEvents.h"

namespace copy_failure_signal {

namespace {

// The slot's layout in the mapping; a new mapping is zero-filled, so it
// holds an empty reason.
struct ReasonSlot {
    std::uint32_t length;
    wchar_t text[kReasonCapacity];
};

std::wstring SlotName() { return process_events::HistoryEventName(L"CopyFailureReason"); }
std::wstring SlotLockName() { return process_events::HistoryEventName(L"CopyFailureReasonLock"); }

// The first mapping of the slot this module made or found, kept until the
// module goes so the reason outlives its Raise. Touched only under SlotLock.
UniqueHandle g_keptSlot;

// Holds the process's lock of the slot (a named mutex, the one every
// module's copy of this code takes) while it lives.
class SlotLock {
public:
    SlotLock() : m_mutex(CreateMutexW(nullptr, FALSE, SlotLockName().c_str())) {
        if (!m_mutex) return;
        const DWORD waited = WaitForSingleObject(m_mutex.Get(), INFINITE);
        // Abandoned by a thread that ended holding it: the text may be cut
        // short, never read past the slot (the length is bounded on reading).
        m_owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~SlotLock() {
        if (m_owned) ReleaseMutex(m_mutex.Get());
    }
    SlotLock(const SlotLock&) = delete;
    SlotLock& operator=(const SlotLock&) = delete;

    bool Owned() const { return m_owned; }

private:
    UniqueHandle m_mutex;
    bool m_owned = false;
};

// A view of the slot's mapping, unmapped at its end.
class SlotView {
public:
    SlotView(HANDLE mapping, DWORD access)
        : m_slot(static_cast<ReasonSlot*>(MapViewOfFile(mapping, access, 0, 0, sizeof(ReasonSlot)))) {}
    ~SlotView() {
        if (m_slot) UnmapViewOfFile(m_slot);
    }
    SlotView(const SlotView&) = delete;
    SlotView& operator=(const SlotView&) = delete;

    ReasonSlot* operator->() const { return m_slot; }
    explicit operator bool() const { return m_slot != nullptr; }

private:
    ReasonSlot* m_slot;
};

// Writes the reason into the slot; nothing when the slot cannot be made
// (the event is still raised: the plug-in then tells it without a reason).
void Keep(const std::wstring& reason) {
    const SlotLock lock;
    if (!lock.Owned()) return;
    UniqueHandle mapping(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ReasonSlot), SlotName().c_str()));
    if (!mapping) return;
    const SlotView slot(mapping.Get(), FILE_MAP_WRITE);
    if (!slot) return;
    const std::size_t length = std::min(reason.size(), kReasonCapacity);
    std::copy_n(reason.data(), length, slot->text);
    slot->length = static_cast<std::uint32_t>(length);
    if (!g_keptSlot) g_keptSlot = std::move(mapping);
}

}  // namespace

std::wstring Name() { return process_events::HistoryEventName(L"CopyFailed"); }

UniqueHandle Open() { return process_events::OpenProcessEvent(Name()); }

bool Raise(const std::wstring& reason) {
    Keep(reason);
    return process_events::RaiseProcessEvent(Name());
}

std::wstring LastReason() {
    const SlotLock lock;
    if (!lock.Owned()) return {};
    const UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, SlotName().c_str()));
    if (!mapping) return {};
    const SlotView slot(mapping.Get(), FILE_MAP_READ);
    if (!slot) return {};
    return std::wstring(slot->text, std::min<std::size_t>(slot->length, kReasonCapacity));
}

}  // namespace copy_failure_signal
