#include "MessagePages.h"

#include <algorithm>

#include "ConversationTimes.h"
#include "MessageRows.h"
#include "MessageSelect.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SqlText.h"

namespace {

// The conversation column of a page's condition. For many conversations it
// is kept off the indexes ("+"), so SQLite walks the order's index from the
// pivot and stops after a page, instead of reading every message of every
// conversation and sorting them; a few are sought in their own index.
const wchar_t* PageConversationColumn(const std::vector<int>& ids) {
    return ids.size() > ConversationTimes::kSeekConversations ? L" +mess.conv_id " : L" mess.conv_id ";
}

}  // namespace

std::wstring MakeLimitClause() {
    std::wostringstream text = MakeCLocaleStream();
    text << L" limit " << kMessagePageSize;
    return text.str();
}

int SelectMessagePageById(const std::vector<int>& ids, int pivot, bool backward, MessagePage& page) {
    const std::wstring condition = MakeIdCondition(ids);
    // Two statements rather than one "max(), min()": SQLite answers a lone
    // max() or min() from the skype_id index at once, but both together
    // only by reading every row the condition lets through.
    const std::wstring where = L" from Messages where conv_id " + condition + L" and isdeleted is null";
    int max = 0;
    int min = 0;
    RunQuery(L"select max(skype_id)" + where, RowToInt, &max);
    RunQuery(L"select min(skype_id)" + where, RowToInt, &min);
    if (pivot == -1) pivot = backward ? max + 1 : min - 1;

    std::wostringstream query = MakeCLocaleStream();
    query << kPageSelect << L"where" << (backward ? L" mess.skype_id < " : L" mess.skype_id > ") << pivot
          << L" and" << PageConversationColumn(ids) << condition << L" and isdeleted is null"
          << (backward ? L" order by mess.skype_id desc" : L" order by mess.skype_id") << MakeLimitClause();
    RunMessageQuery(query.str(), page, backward);

    if (page.empty()) return 0;
    const auto [lowest, highest] = std::minmax_element(
        page.begin(), page.end(), [](const MessageRecord& a, const MessageRecord& b) { return a.messageId < b.messageId; });
    int beyond = 0;
    if (highest->messageId < max) beyond |= kNewerMessagesExist;
    if (min < lowest->messageId) beyond |= kOlderMessagesExist;
    return beyond;
}

void SelectMessagePageByTime(const std::vector<int>& ids, bool backward, std::int64_t time, MessagePage& page) {
    std::wostringstream query = MakeCLocaleStream();
    query << kPageSelect << L" where";
    if (time != -1) query << L" mess.skype_timestamp" << (backward ? L"< " : L" > ") << time << L" and";
    if (!ids.empty()) query << PageConversationColumn(ids) << MakeIdCondition(ids) << L" and";
    query << L" isdeleted is null"
          << (backward ? L" order by mess.skype_timestamp desc" : L" order by mess.skype_timestamp")
          << MakeLimitClause();
    RunMessageQuery(query.str(), page, backward);
}
