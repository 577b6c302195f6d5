/*
 * Installs a handler on the matching seams hook for the life of each fake and clears that hook in
 * the destructor. Every handler captures a copy of the shared state pointer rather than the object
 * itself. A thread still inside the handler when the fake is destroyed therefore keeps the state
 * alive. The state's mutex, or the tick count's atomic, orders records that arrive from several
 * threads.
 */
#include "SeamFakes.h"

namespace testsupport {

FakeMessageBoxes::FakeMessageBoxes(int answer) {
    seams::SetMessageBoxHandler(
        [state = m_state, answer](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
            std::lock_guard<std::mutex> guard(state->lock);
            state->calls.push_back({text, caption, flags});
            return answer;
        });
}

FakeMessageBoxes::~FakeMessageBoxes() { seams::SetMessageBoxHandler(nullptr); }

std::vector<FakeMessageBoxes::Shown> FakeMessageBoxes::Calls() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->calls;
}

CapturedDebugOutput::CapturedDebugOutput() {
    seams::SetDebugOutputHandler([state = m_state](const std::wstring& text) {
        std::lock_guard<std::mutex> guard(state->lock);
        state->lines.push_back(text);
    });
}

CapturedDebugOutput::~CapturedDebugOutput() { seams::SetDebugOutputHandler(nullptr); }

std::vector<std::wstring> CapturedDebugOutput::Lines() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->lines;
}

// A fragment found anywhere inside a line counts as a match. With no lines recorded the answer is
// false, and an empty fragment matches as soon as any line exists.
bool CapturedDebugOutput::Contains(const std::wstring& fragment) const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    for (const auto& line : m_state->lines)
        if (line.find(fragment) != std::wstring::npos) return true;
    return false;
}

FixedClock::FixedClock(std::int64_t unixTime) {
    m_state->now = unixTime;
    seams::SetClock([state = m_state] {
        std::lock_guard<std::mutex> guard(state->lock);
        return state->now;
    });
}

FixedClock::~FixedClock() { seams::SetClock(nullptr); }

void FixedClock::Set(std::int64_t unixTime) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->now = unixTime;
}

HandTicks::HandTicks() {
    seams::SetTickClock([now = m_now] { return now->load(); });
}

HandTicks::~HandTicks() { seams::SetTickClock({}); }

// The atomic add lets the handler read the new value on another thread without a lock; from
// 5,000,000,000, Advance(250) makes the next read 5,000,000,250.
void HandTicks::Advance(std::uint64_t milliseconds) { *m_now += milliseconds; }

}  // namespace testsupport
