#include "SeamFakes.h"

namespace testsupport {

FakeMessageBoxes::FakeMessageBoxes(int answer) {
    seams::SetMessageBoxHandler([this, answer](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back({text, caption, flags});
        return answer;
    });
}

FakeMessageBoxes::~FakeMessageBoxes() { seams::SetMessageBoxHandler(nullptr); }

std::vector<FakeMessageBoxes::Shown> FakeMessageBoxes::Calls() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

CapturedDebugOutput::CapturedDebugOutput() {
    seams::SetDebugOutputHandler([this](const std::wstring& text) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.push_back(text);
    });
}

CapturedDebugOutput::~CapturedDebugOutput() { seams::SetDebugOutputHandler(nullptr); }

std::vector<std::wstring> CapturedDebugOutput::Lines() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
}

bool CapturedDebugOutput::Contains(const std::wstring& fragment) const {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& line : m_lines)
        if (line.find(fragment) != std::wstring::npos) return true;
    return false;
}

FixedClock::FixedClock(std::int64_t unixTime) : m_now(unixTime) {
    seams::SetClock([this] {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_now;
    });
}

FixedClock::~FixedClock() { seams::SetClock(nullptr); }

void FixedClock::Set(std::int64_t unixTime) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_now = unixTime;
}

}  // namespace testsupport
