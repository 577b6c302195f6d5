#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

// While it lives, the database layer's pauses return at once and are
// recorded here instead.
class RecordedPauses {
public:
    RecordedPauses();
    ~RecordedPauses();
    RecordedPauses(const RecordedPauses&) = delete;
    RecordedPauses& operator=(const RecordedPauses&) = delete;

    std::vector<unsigned> Pauses() const;
    void Clear();
    // Runs at each pause with its number (1 for the first), for example to
    // free a database that a test holds locked.
    void OnPause(std::function<void(std::size_t pauseNumber)> action);

private:
    mutable std::mutex m_lock;
    std::vector<unsigned> m_pauses;
    std::function<void(std::size_t)> m_action;
};
