/*
 * Builds and runs the SQL behind ConversationTimes' three questions. The constructor sorts the
 * ids, drops duplicates and fixes the mode once. In seek mode, a values table of the ids drives
 * one correlated lookup per conversation, combined with max or min. In walk mode, a single
 * time-ordered scan carries the conversation condition written as +conv_id. Numbers go through
 * C-locale streams, so no digit grouping reaches the SQL.
 */
#include "ConversationTimes.h"

#include <algorithm>

#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SqlText.h"

// Sorting and deduplicating makes {2, 1, 2} count as two ids against the limit. Seeking needs at
// least one id, so an empty list (every conversation) or a limit of 0 always walks. With the
// default of 50, 50 ids seek and 51 walk.
ConversationTimes::ConversationTimes(const std::vector<int>& ids, std::size_t seekConversations) : m_ids(ids) {
    std::sort(m_ids.begin(), m_ids.end());
    m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());
    m_seek = !m_ids.empty() && m_ids.size() <= seekConversations;
}

std::wstring ConversationTimes::WalkFilter() const {
    return m_ids.empty() ? L"" : L"+conv_id " + MakeIdCondition(m_ids) + L" and ";
}

std::wstring ConversationTimes::IdRows() const {
    std::wostringstream rows = MakeCLocaleStream();
    rows << L"(values ";
    for (std::size_t i = 0; i < m_ids.size(); ++i) rows << (i ? L", (" : L"(") << m_ids[i] << L")";
    rows << L")";
    return rows.str();
}

std::int64_t ConversationTimes::NewestBelow(std::int64_t before) const {
    std::wostringstream query = MakeCLocaleStream();
    std::wostringstream bound = MakeCLocaleStream();
    // -1 means no upper bound. The bound ends in "and " so it chains in front of the next
    // condition.
    if (before != -1) bound << L"skype_timestamp < " << before << L" and ";
    if (m_seek) {
        // Takes the largest of the per-conversation newest times. coalesce turns "none found
        // anywhere" into -1, which is the walk's answer when it finds no row.
        query << L"select coalesce(max((select skype_timestamp from Messages where conv_id = c.column1 and " << bound.str()
              << L"isdeleted is null order by skype_timestamp desc limit 1)), -1) from " << IdRows() << L" c";
    } else {
        query << L"select skype_timestamp from Messages where " << bound.str() << WalkFilter()
              << L"isdeleted is null order by skype_timestamp desc limit 1";
    }
    std::int64_t newest = -1;
    RunQuery(query.str(), RowToInt64, &newest);
    return newest;
}

std::vector<bool> ConversationTimes::AnyIn(const std::vector<Period>& periods) const {
    std::vector<bool> found(periods.size(), false);
    if (periods.empty()) return found;
    // The periods as rows of one statement: the conversation list is read
    // once, not once per period.
    std::wostringstream query = MakeCLocaleStream();
    query << L"select p.column1 from (values ";
    for (std::size_t i = 0; i < periods.size(); ++i)
        query << (i ? L", (" : L"(") << i << L", " << periods[i].first << L", " << periods[i].second << L")";
    query << L") p where exists(select 1 from Messages where ";
    // In seek mode the condition is plain conv_id so the index can serve it. The walk uses the
    // plus form from WalkFilter instead.
    if (m_seek) query << L"conv_id " << MakeIdCondition(m_ids) << L" and ";
    query << L"skype_timestamp >= p.column2 and skype_timestamp < p.column3 and " << (m_seek ? L"" : WalkFilter())
          << L"isdeleted is null)";
    IdList hits;
    RunQuery(query.str(), RowToIdList, &hits);
    for (int hit : hits)
        if (hit >= 0 && static_cast<std::size_t>(hit) < found.size()) found[hit] = true;
    return found;
}

std::int64_t ConversationTimes::FirstSince(std::int64_t time) const {
    std::wostringstream query = MakeCLocaleStream();
    if (m_seek) {
        // Takes the earliest per-conversation time at or after `time`. coalesce gives 0 when none
        // exists, matching the walk's default.
        query << L"select coalesce(min((select skype_timestamp from Messages where conv_id = c.column1 and skype_timestamp >= "
              << time << L" and isdeleted is null order by skype_timestamp limit 1)), 0) from " << IdRows() << L" c";
    } else {
        query << L"select skype_timestamp from Messages where skype_timestamp >= " << time << L" and " << WalkFilter()
              << L"isdeleted is null order by skype_timestamp limit 1";
    }
    std::int64_t first = 0;
    RunQuery(query.str(), RowToInt64, &first);
    return first;
}
