#include "ConversationTimes.h"

#include <algorithm>
#include <string>

#include "ColumnReaders.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SqlText.h"

namespace {

int RowToTimes(void* context, sqlite3_stmt* statement) {
    static_cast<std::vector<std::int64_t>*>(context)->push_back(ColumnInt64(statement, 0));
    return 0;
}

}  // namespace

ConversationTimes::ConversationTimes(const std::vector<int>& ids, int fewMessages) : m_ids(ids) {
    const std::wstring idCondition = m_ids.empty() ? L"" : L" where conv_id " + MakeIdCondition(m_ids);
    // Counting stops at the limit and reads the index alone.
    int count = fewMessages;
    if (fewMessages > 0)
        RunQuery(L"select count(*) from (select 1 from Messages" + idCondition + L" limit " +
                     FormatDecimal(fewMessages) + L")",
                 RowToInt, &count);
    if (count >= fewMessages) return;
    m_readWhole = true;
    RunQuery(L"select skype_timestamp from Messages" + idCondition + (m_ids.empty() ? L" where" : L" and") +
                 L" isdeleted is null",
             RowToTimes, &m_times);
    std::sort(m_times.begin(), m_times.end());
}

std::wstring ConversationTimes::ConversationFilter() const {
    return m_ids.empty() ? L"" : L"+conv_id " + MakeIdCondition(m_ids) + L" and ";
}

std::int64_t ConversationTimes::NewestBelow(std::int64_t before) const {
    if (m_readWhole) {
        auto end = before == -1 ? m_times.end() : std::lower_bound(m_times.begin(), m_times.end(), before);
        return end == m_times.begin() ? -1 : *(end - 1);
    }
    std::wostringstream query = MakeCLocaleStream();
    query << L"select skype_timestamp from Messages where ";
    if (before != -1) query << L"skype_timestamp < " << before << L" and ";
    query << ConversationFilter() << L"isdeleted is null order by skype_timestamp desc limit 1";
    std::int64_t newest = -1;
    RunQuery(query.str(), RowToInt64, &newest);
    return newest;
}

bool ConversationTimes::AnyIn(std::int64_t start, std::int64_t end) const {
    if (m_readWhole) {
        auto first = std::lower_bound(m_times.begin(), m_times.end(), start);
        return first != m_times.end() && *first < end;
    }
    std::wostringstream query = MakeCLocaleStream();
    query << L"select exists(select 1 from Messages where skype_timestamp >= " << start
          << L" and skype_timestamp < " << end << L" and " << ConversationFilter() << L"isdeleted is null)";
    int found = 0;
    RunQuery(query.str(), RowToInt, &found);
    return found != 0;
}

std::int64_t ConversationTimes::FirstSince(std::int64_t time) const {
    if (m_readWhole) {
        auto first = std::lower_bound(m_times.begin(), m_times.end(), time);
        return first == m_times.end() ? 0 : *first;
    }
    std::wostringstream query = MakeCLocaleStream();
    query << L"select skype_timestamp from Messages where skype_timestamp >= " << time << L" and "
          << ConversationFilter() << L"isdeleted is null order by skype_timestamp limit 1";
    std::int64_t first = 0;
    RunQuery(query.str(), RowToInt64, &first);
    return first;
}
