#include "RecentConversations.h"

#include "ColumnReaders.h"
#include "DateText.h"
#include "QueryRunner.h"
#include "Seams.h"
#include "SqlText.h"

namespace {

constexpr int kRecentDays = 365;

}  // namespace

int RowToRecentMap(void* context, sqlite3_stmt* statement) {
    const std::int64_t newest = ColumnInt64(statement, 3);
    const std::int64_t days = DaysSince(static_cast<std::uint32_t>(newest));
    if (days > kRecentDays) return 0;
    NameRecord record;
    record.name = ColumnText(statement, 1);
    record.displayName = ColumnText(statement, 2);
    if (record.displayName.empty()) record.displayName = record.name;
    record.id = ColumnInt(statement, 0);
    record.extra = static_cast<int>(newest);
    (*static_cast<RecentConversationMap*>(context))[static_cast<int>(days)].push_back(std::move(record));
    return 0;
}

void SelectRecentConversations(RecentConversationMap& out) {
    out.clear();
    // The cut-off is the first second of the local day 365 dates back, the
    // day arithmetic of DaysSince that groups the rows, with today from the
    // same clock seam: a UTC day would keep or drop a conversation of that
    // day by the hour. Each conversation's newest message is one seek
    // backwards in the (conv_id, skype_timestamp) index, instead of grouping
    // every message of the last year.
    const std::int64_t firstSecond = StartOfLocalDayBefore(kRecentDays);
    std::wostringstream query = MakeCLocaleStream();
    query << L"select conv.[skype_id], conv.[identity], conv.[displayname], "
             L"(select max(mess.[skype_timestamp]) from Messages mess where mess.[conv_id] = conv.[skype_id]) "
             L"maxtimestamp from [Conversations] conv "
             L"group by conv.[skype_id], conv.[identity], conv.[displayname] "
             L"having maxtimestamp >= "
          << firstSecond << L" order by maxtimestamp DESC;";
    RunQuery(query.str(), RowToRecentMap, &out);
}
