#include "UnreadableMainDb.h"

#include <algorithm>

#include "BusyPauses.h"
#include "DebugTrace.h"
#include "MainDbProbe.h"

namespace {

bool ReadById(MainTable table) { return table == MainTable::Contacts || table == MainTable::Conversations; }

}  // namespace

std::vector<CopyStep> UnreadableMainDb::Skipped() const {
    std::vector<CopyStep> skipped;
    for (const auto& [step, delay] : m_leftOut)
        if (!delay.Due()) skipped.push_back(step);
    return skipped;
}

UnreadableIds& UnreadableMainDb::RowsOf(MainTable table) {
    return table == MainTable::Contacts ? m_rows.contacts : m_rows.conversations;
}

UnreadableMainDb::Reread UnreadableMainDb::ReadAgainIfDue(const std::string& mainDbPath) {
    if (m_rows.contacts.Empty() && m_rows.conversations.Empty()) return m_reread;
    if (!m_rowsAgain.Due()) return m_reread;
    DbConnection mainDb(mainDbPath);
    if (FAILED(mainDb.Connect(DbConnection::kOpenReadOnly))) return m_reread;
    Reread readable;
    UnreadableIds stillContacts;
    UnreadableIds stillConversations;
    for (const MainTable table : {MainTable::Contacts, MainTable::Conversations}) {
        const bool contacts = table == MainTable::Contacts;
        UnreadableIds& still = contacts ? stillContacts : stillConversations;
        auto& ranges = contacts ? readable.contacts : readable.conversations;
        for (const UnreadableIds::Span& span : RowsOf(table).Spans()) {
            const auto found = main_db_probe::FindUnreadableRows(mainDb, table, span.first - 1, span.last);
            if (!found) return m_reread;  // busy: nothing changes, looked at again next time
            // Read again between and around what stays unreadable.
            std::int64_t from = span.first - 1;
            for (const UnreadableIds::Span& left : *found) {
                still.Add(left);
                if (left.first - 1 > from) ranges.emplace_back(from, left.first - 1);
                from = left.last;
            }
            if (span.last > from) ranges.emplace_back(from, span.last);
        }
    }
    m_rows.contacts = std::move(stillContacts);
    m_rows.conversations = std::move(stillConversations);
    // Kept until a copy has brought them: one that cannot write loses none.
    m_reread.contacts.insert(m_reread.contacts.end(), readable.contacts.begin(), readable.contacts.end());
    m_reread.conversations.insert(m_reread.conversations.end(), readable.conversations.begin(),
                                  readable.conversations.end());
    if (m_rows.contacts.Empty() && m_rows.conversations.Empty()) {
        m_rowsAgain.Reset();
    } else {
        m_rowsAgain.Failed();
    }
    return m_reread;
}

UnreadableMainDb::Found UnreadableMainDb::FindRows(MainTable table, DbConnection& mainDb) {
    const auto highest = main_db_probe::HighestId(mainDb, table);
    if (!highest) return Found::Undecided;
    const auto found = main_db_probe::FindUnreadableRows(mainDb, table, 0, *highest);
    if (!found) return Found::Undecided;
    UnreadableIds& known = RowsOf(table);
    const std::vector<UnreadableIds::Span> before = known.Spans();
    for (const UnreadableIds::Span& span : *found) known.Add(span);
    if (known.Spans() == before) return Found::Nothing;
    DebugTrace("Rows of main.db's %s cannot be read: the copy stays off them\n", MainTableName(table));
    // Read again from the first delay on.
    m_rowsAgain.Reset();
    m_rowsAgain.Failed();
    return Found::New;
}

UnreadableMainDb::Cause UnreadableMainDb::Explain(CopyStep step, DbConnection& history,
                                                  const std::string& mainDbPath) {
    // Once per cause: a step that failed so before fails so again.
    if (const auto known = m_causes.find(step); known != m_causes.end()) return known->second;
    const CopyStepRow& row = StepRow(step);
    {
        DbConnection mainDb(mainDbPath);
        if (FAILED(mainDb.Connect(DbConnection::kOpenReadOnly))) return Cause::Undecided;
        bool found = false;
        for (const MainTable table : row.tables) {
            if (!ReadById(table)) continue;
            const Found rows = FindRows(table, mainDb);
            if (rows == Found::Undecided) return Cause::Undecided;
            found = found || rows == Found::New;
        }
        if (found) return Cause::MainDbRows;
        for (const MainTable table : row.tables) {
            const auto passes = main_db_probe::TablePasses(mainDb, table);
            if (!passes) return Cause::Undecided;
            if (!*passes) return m_causes[step] = Cause::MainDb;
        }
    }
    // Only when main.db's own check finds nothing is the history looked at:
    // the longer check, and it holds the history's readers' lock meanwhile.
    std::string verdict;
    const int code = history.Execute("pragma main.quick_check", ScalarCollector, &verdict);
    if (code != SQLITE_OK && !IsDamagedFileCode(code)) return Cause::Undecided;
    if (verdict != "ok") return m_causes[step] = Cause::History;
    return m_causes[step] = Cause::Unexplained;
}

void UnreadableMainDb::ForgetHistoryCauses() {
    std::erase_if(m_causes, [](const auto& entry) {
        return entry.second == Cause::History || entry.second == Cause::Unexplained;
    });
}

void UnreadableMainDb::LeftOut(CopyStep step) {
    m_leftOut.try_emplace(step, kFirstDelay, kLongestDelay).first->second.Failed();
}

void UnreadableMainDb::WentIn(CopyStep step) {
    m_leftOut.erase(step);
    m_causes.erase(step);
    if (step == CopyStep::RereadContacts) m_reread.contacts.clear();
    if (step == CopyStep::RereadConversations) m_reread.conversations.clear();
}

bool UnreadableMainDb::Unreadable(messenger_read_signal::Part part) const {
    using messenger_read_signal::Part;
    if (part == Part::Contacts && !m_rows.contacts.Empty()) return true;
    if (part == Part::Conversations && !m_rows.conversations.Empty()) return true;
    return std::any_of(m_leftOut.begin(), m_leftOut.end(),
                       [part](const auto& entry) { return StepRow(entry.first).part == part; });
}
