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
// is kept off the indexes ("+"), so SQLite walks the time index from the
// pivot and stops after a page, instead of reading every message of every
// conversation and sorting them; a few are sought in their own index.
const wchar_t* PageConversationColumn(const std::vector<int>& ids) {
    return ids.size() > ConversationTimes::kSeekConversations ? L" +mess.conv_id " : L" mess.conv_id ";
}

// "select exists (...)" over the visible messages of the conversations
// that meet `condition`.
bool AnyMessageWhere(const std::vector<int>& ids, const std::wstring& condition) {
    // The first such message answers: no count over every one of them.
    const std::wstring query = L"select exists (select 1 from Messages where conv_id " + MakeIdCondition(ids) +
                               L" and " + condition + L" and isdeleted is null)";
    int found = 0;
    RunQuery(query, RowToInt, &found);
    return found > 0;
}

}  // namespace

std::wstring MakeLimitClause() {
    std::wostringstream text = MakeCLocaleStream();
    text << L" limit " << kMessagePageSize;
    return text.str();
}

void SelectMessagePage(const std::vector<int>& ids, const std::optional<MessageKey>& pivot, bool backward,
                       MessagePage& page) {
    std::wstring query = std::wstring(kPageSelect) + L" where";
    if (pivot) query += L" " + KeyCondition(L"mess.", *pivot, backward) + L" and";
    if (!ids.empty()) query += PageConversationColumn(ids) + MakeIdCondition(ids) + L" and";
    // The time index holds this order (its last column is the row id):
    // SQLite walks it from the pivot and stops after a page.
    query += backward ? L" isdeleted is null order by mess.skype_timestamp desc, mess.id desc"
                      : L" isdeleted is null order by mess.skype_timestamp, mess.id";
    RunMessageQuery(query + MakeLimitClause(), page, backward);
}

int MessagesBeyondPage(const std::vector<int>& ids, const MessagePage& page) {
    if (page.empty()) return 0;
    const auto [lowest, highest] = std::minmax_element(
        page.begin(), page.end(), [](const MessageRecord& a, const MessageRecord& b) { return KeyOf(a) < KeyOf(b); });
    int beyond = 0;
    if (HasMessagesBeyond(ids, KeyOf(*highest), false)) beyond |= kNewerMessagesExist;
    if (HasMessagesBeyond(ids, KeyOf(*lowest), true)) beyond |= kOlderMessagesExist;
    return beyond;
}

bool HasMessagesBeyond(const std::vector<int>& ids, const MessageKey& key, bool older) {
    return AnyMessageWhere(ids, KeyCondition(L"", key, older));
}

bool HasMessagesBetween(const std::vector<int>& ids, const MessageKey& after, const MessageKey& before) {
    return AnyMessageWhere(ids, KeyCondition(L"", after, false) + L" and " + KeyCondition(L"", before, true));
}
