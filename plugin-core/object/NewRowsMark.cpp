#include "NewRowsMark.h"

#include <algorithm>

NewRowsMark::NewRowsMark(const HistoryTop& top) : m_open(top.open), m_mark(top.highest), m_floor(top.highest) {}

void NewRowsMark::TakeAfresh(const HistoryTop& top) {
    std::lock_guard<std::mutex> guard(m_lock);
    // An event found a later file meanwhile and had the window read that one.
    if (top.open < m_open) return;
    if (top.open > m_open) {
        m_open = top.open;
        m_mark = m_floor = top.highest;
        return;
    }
    // The same file read again (a refill went in): the rows the events took
    // above the mark stay taken, and the window's reading holds the rest.
    if (!top.highest) return;
    if (!m_mark) m_floor = top.highest;
    m_mark = std::max(m_mark.value_or(*top.highest), *top.highest);
}

NewRowsMark::Asked NewRowsMark::Above() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return {m_open, m_mark};
}

NewRowsMark::Taken NewRowsMark::Take(NewMessageRows found, const Asked& asked) {
    Taken taken;
    MessagePage& rows = found.records;
    const std::int64_t highest = found.highest;
    std::lock_guard<std::mutex> guard(m_lock);
    // Rows of a file the store has left since: the window reads the one
    // after from its own mark on.
    if (found.open < m_open) return taken;
    if (found.open > m_open) {
        // Another file (or the same one opened again) of which no mark was
        // taken: nothing tells which of its rows the window has, so it reads
        // them all, after this statement.
        m_open = found.open;
        m_mark = m_floor = highest;
        taken.readAgain = true;
        return taken;
    }
    const bool askedOfThisFile = asked.open == found.open;
    if (askedOfThisFile && asked.above && highest < *asked.above) {
        // Row ids started again within the file (its rows replaced): nothing
        // tells which of them the window has.
        m_mark = m_floor = highest;
        taken.readAgain = true;
        return taken;
    }
    if (!askedOfThisFile || rows.size() > static_cast<std::size_t>(kMostRows)) {
        // Asked with the mark of the file read before, the statement says
        // nothing of the rows above the mark taken since; and a first copy or
        // a refill is cheaper read as a whole than placed one by one. The
        // reading comes after this statement, so it holds every row up to
        // `highest`.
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
