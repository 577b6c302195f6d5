/*
 * Forwards calls from the account's cache to the account object through the link's atomic pointer,
 * doing nothing once that pointer is cleared, and traces each change callback's creation,
 * destruction and calls with the object's address.
 */
#include "SkypeLink.h"

#include <cstdint>

#include "DebugTrace.h"
#include "Skype.h"

namespace {

unsigned long long AddressOf(const Skype* skype) {
    return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(skype));
}

unsigned long long AddressOf(const std::shared_ptr<SkypeLink>& link) {
    return AddressOf(link ? link->target.load() : nullptr);
}

}  // namespace

void SkypeLink::CallTrigger(long firstId, long lastId) {
    if (Skype* skype = target.load()) skype->CallTrigger(firstId, lastId);
}

SkypeChangeCallback::SkypeChangeCallback(std::shared_ptr<SkypeLink> link, Handler handler)
    : m_link(std::move(link)), m_handler(handler) {
    DebugTrace("New Callbacker for Skype 0x%llx\n", AddressOf(m_link));
}

SkypeChangeCallback::~SkypeChangeCallback() {
    // Tracing might throw, and an exception must not leave a destructor.
    try {
        DebugTrace("Dstr Callbacker for Skype 0x%llx\n", AddressOf(m_link));
    } catch (...) {
    }
}

void SkypeChangeCallback::OnChange(const ChangeReport& report) {
    // Loaded once, so the trace and the call use the same pointer even if the link is cleared in
    // between.
    Skype* skype = m_link->target.load();
    DebugTrace("Call Callbacker for Skype 0x%llx\n", AddressOf(skype));
    if (skype) (skype->*m_handler)(report);
}
