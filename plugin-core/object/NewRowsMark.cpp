#include "NewRowsMark.h"

#include <algorithm>

NewRowsMark::NewRowsMark(std::optional<std::int64_t> highest) : m_mark(highest), m_floor(highest) {}

std::optional<std::int64_t> NewRowsMark::Above() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_mark;
}

NewRowsMark::Taken NewRowsMark::Take(MessagePage rows, std::int64_t highest, std::optional<std::int64_t> askedAbove) {
    Taken taken;
    std::lock_guard<std::mutex> guard(m_lock);
    if (askedAbove && highest < *askedAbove) {
        // Row ids started again: another history file (a damaged one's
        // rows taken over into a fresh file). Nothing tells which of its
        // rows the window has, so it reads them all.
        m_mark = m_floor = highest;
        taken.readAgain = true;
        return taken;
    }
    if (rows.size() > static_cast<std::size_t>(kMostRows)) {
        // A first copy or a refill: cheaper read as a whole than placed one
        // by one. The reading comes after this statement, so it holds every
        // row up to `highest`.
        if (!m_mark) m_floor = highest;
        m_mark = std::max(m_mark.value_or(highest), highest);
        taken.readAgain = true;
        return taken;
    }
    if (m_mark) {
        // A named row taken already, as a row above an earlier mark, is not
        // handed over again.
        const std::int64_t mark = *m_mark, floor = *m_floor;
        std::erase_if(rows, [&](const MessageRecord& row) { return row.rowId > floor && row.rowId <= mark; });
    } else {
        m_floor = highest;
    }
    m_mark = std::max(m_mark.value_or(highest), highest);
    std::sort(rows.begin(), rows.end(),
              [](const MessageRecord& a, const MessageRecord& b) { return a.rowId < b.rowId; });
    taken.records = std::move(rows);
    return taken;
}
