#pragma once
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Seams.h"

namespace testsupport {

// Answers every message box with a fixed button and records what was asked.
class FakeMessageBoxes {
public:
    struct Shown {
        std::wstring text;
        std::wstring caption;
        UINT flags;
    };
    explicit FakeMessageBoxes(int answer = IDOK);
    ~FakeMessageBoxes();
    std::vector<Shown> Calls() const;

private:
    mutable std::mutex m_lock;
    std::vector<Shown> m_calls;
};

// Collects debugger output lines.
class CapturedDebugOutput {
public:
    CapturedDebugOutput();
    ~CapturedDebugOutput();
    std::vector<std::wstring> Lines() const;
    bool Contains(const std::wstring& fragment) const;

private:
    mutable std::mutex m_lock;
    std::vector<std::wstring> m_lines;
};

// A clock that stands still until moved.
class FixedClock {
public:
    explicit FixedClock(std::int64_t unixTime);
    ~FixedClock();
    void Set(std::int64_t unixTime);

private:
    std::mutex m_lock;
    std::int64_t m_now;
};

}  // namespace testsupport
