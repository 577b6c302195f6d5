#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace testsupport {

// While it lives, every retry pause (seams::RetryPause) returns at once and
// is recorded here instead.
class RecordedPauses {
public:
    RecordedPauses();
    ~RecordedPauses();
    RecordedPauses(const RecordedPauses&) = delete;
    RecordedPauses& operator=(const RecordedPauses&) = delete;

    std::vector<unsigned> Pauses() const;
    // The sum of the recorded pauses.
    unsigned long long TotalMs() const;
    void Clear();
    // Runs at each pause with its number (1 for the first), for example to
    // free a database that a test holds locked.
    void OnPause(std::function<void(std::size_t pauseNumber)> action);

private:
    // Shared with the installed handler: a thread of the tested code may
    // still be pausing when the recorder goes.
    struct State {
        std::mutex lock;
        std::vector<unsigned> pauses;
        std::function<void(std::size_t)> action;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace testsupport
