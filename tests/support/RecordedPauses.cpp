#include "RecordedPauses.h"

#include <numeric>

#include "Seams.h"

namespace testsupport {

RecordedPauses::RecordedPauses() {
    seams::SetPauseHandler([this](unsigned milliseconds) {
        std::function<void(std::size_t)> action;
        std::size_t number = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_pauses.push_back(milliseconds);
            number = m_pauses.size();
            action = m_action;
        }
        if (action) action(number);
    });
}

RecordedPauses::~RecordedPauses() { seams::SetPauseHandler(nullptr); }

std::vector<unsigned> RecordedPauses::Pauses() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pauses;
}

unsigned long long RecordedPauses::TotalMs() const {
    const auto pauses = Pauses();
    return std::accumulate(pauses.begin(), pauses.end(), 0ull);
}

void RecordedPauses::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_pauses.clear();
}

void RecordedPauses::OnPause(std::function<void(std::size_t)> action) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_action = std::move(action);
}

}  // namespace testsupport
