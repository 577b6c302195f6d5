/*
 * Installs a pause handler that records each retry pause instead of waiting, and can run a test's
 * action after each one. Every member works on one shared State under its mutex.
 */
#include "RecordedPauses.h"

#include <numeric>

#include "Seams.h"

namespace testsupport {

RecordedPauses::RecordedPauses() {
    // The handler holds its own shared_ptr copy, so the State outlives the recorder.
    seams::SetPauseHandler([state = m_state](unsigned milliseconds) {
        std::function<void(std::size_t)> action;
        std::size_t number = 0;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->pauses.push_back(milliseconds);
            // The count restarts after Clear.
            number = state->pauses.size();
            action = state->action;
        }
        // The action runs outside the lock, so it may call Pauses, Clear or OnPause without
        // deadlocking on the non-recursive mutex.
        if (action) action(number);
    });
}

RecordedPauses::~RecordedPauses() { seams::SetPauseHandler(nullptr); }

std::vector<unsigned> RecordedPauses::Pauses() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->pauses;
}

unsigned long long RecordedPauses::TotalMs() const {
    const auto pauses = Pauses();
    return std::accumulate(pauses.begin(), pauses.end(), 0ull);
}

void RecordedPauses::Clear() {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->pauses.clear();
}

void RecordedPauses::OnPause(std::function<void(std::size_t)> action) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->action = std::move(action);
}

}  // namespace testsupport
