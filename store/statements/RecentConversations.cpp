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
    // Today's UTC day from the clock seam rather than SQLite's 'now', so the
    // cut-off and DaysSince agree on what today is. The cut-off compares the
    // time itself with the first second of that day 365 days back, which is
    // the same test as comparing day numbers (times are not negative) but
    // lets SQLite use the timestamp index instead of reading every message.
    const std::int64_t firstSecond = (seams::CurrentUnixTime() / 86400 - kRecentDays) * 86400;
    std::wostringstream query = MakeCLocaleStream();
    query << L"select\t\t\t\t\tconv.[skype_id],\t\t\t\t\tconv.[identity],\t\t\t\t\tconv.[displayname], "
             L"\t\t\t\t\tmax(mess.[skype_timestamp]) maxtimestamp \t\t\t\tfrom\t\t\t\t\tMessages mess"
             L"\t\t\t\t\tinner join [Conversations] conv \t\t\t\t\ton conv.[skype_id] = mess.[conv_id]"
             L"\t\t\t\twhere\t\t\t\t\tmess.[skype_timestamp] >= "
          << firstSecond
          << L"\t\t\t\tgroup by\t\t\t\t\tconv.[skype_id], \t\t\t\t\tconv.[identity],\t\t\t\t\tconv.[displayname] "
             L"\t\t\t\torder by maxtimestamp DESC;";
    RunQuery(query.str(), RowToRecentMap, &out);
}
