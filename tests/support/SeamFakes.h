#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Seams.h"

namespace testsupport {

// Each fake below keeps what it records in a state shared with the handler
// it installs: a thread of the tested code (a watcher, a worker) may still
// be inside the handler when the fake goes at the end of a test.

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
    struct State {
        std::mutex lock;
        std::vector<Shown> calls;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Collects debugger output lines.
class CapturedDebugOutput {
public:
    CapturedDebugOutput();
    ~CapturedDebugOutput();
    std::vector<std::wstring> Lines() const;
    bool Contains(const std::wstring& fragment) const;

private:
    struct State {
        std::mutex lock;
        std::vector<std::wstring> lines;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A clock that stands still until moved.
class FixedClock {
public:
    explicit FixedClock(std::int64_t unixTime);
    ~FixedClock();
    void Set(std::int64_t unixTime);

private:
    struct State {
        std::mutex lock;
        std::int64_t now;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The clock that does not go back (seams::TickCount), moved by hand.
class HandTicks {
public:
    HandTicks();
    ~HandTicks();
    HandTicks(const HandTicks&) = delete;
    HandTicks& operator=(const HandTicks&) = delete;
    void Advance(std::uint64_t milliseconds);

private:
    // Far from zero, like a machine that has run for days.
    std::shared_ptr<std::atomic<std::uint64_t>> m_now = std::make_shared<std::atomic<std::uint64_t>>(5'000'000'000);
};

}  // namespace testsupport
