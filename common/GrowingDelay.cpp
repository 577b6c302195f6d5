#include "GrowingDelay.h"

#include <algorithm>

#include "Seams.h"

bool GrowingDelay::Due() const {
    if (m_count == 0) return true;
    // Measured from the failure, so no wait can outlast its delay.
    const std::uint64_t now = seams::TickCount();
    return now < m_failedAt || now - m_failedAt >= m_delay;
}

void GrowingDelay::Failed() {
    // Doubled per failure; the shift stops growing long before it overflows.
    const int doublings = std::min(m_count, 16);
    ++m_count;
    m_failedAt = seams::TickCount();
    m_delay = std::min(m_first << doublings, m_longest);
}
