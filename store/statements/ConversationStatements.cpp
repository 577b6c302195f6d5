#include "ConversationStatements.h"

#include <algorithm>
#include <cwctype>

#include "ColumnReaders.h"
#include "HistoryConnection.h"
#include "HistoryTransaction.h"
#include "QueryRunner.h"
#include "SqlText.h"

namespace {

// " in('a', 'b')"
std::wstring QuotedList(const std::vector<std::wstring>& values) {
    std::wstring list = L" in(";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) list += L", ";
        list += QuoteSqlText(values[i]);
    }
    return list + L")";
}

bool IsWholeNumber(const std::wstring& text) {
    size_t start = !text.empty() && text[0] == L'-' ? 1 : 0;
    if (start == text.size() || text.size() - start > 10) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (!std::iswdigit(text[i])) return false;
    return true;
}

int RowToConversationKind(void* context, sqlite3_stmt* statement) {
    ConversationKind& kind = (*static_cast<ConversationKindMap*>(context))[ColumnText(statement, 0)];
    kind.type = ColumnInt(statement, 1);
    kind.displayName = ColumnText(statement, 2);
    return 0;
}

}  // namespace

void SelectConversationType(const std::wstring& identity, std::wstring& out) {
    RunQuery(L"select type from Conversations where identity = " + QuoteSqlText(identity), RowToText, &out);
}

void SelectConversationDisplayName(const std::wstring& identity, std::wstring& out) {
    RunQuery(L"select displayname from Conversations where identity=" + QuoteSqlText(identity), RowToText, &out);
}

void SelectConversationDisplayNameById(int conversationId, std::wstring& out) {
    out.clear();
    RunQuery(L"select displayname from Conversations where skype_id= " + FormatDecimal(conversationId), RowToText,
             &out);
}

void SelectConversationNames(const std::vector<int>& ids, std::wstring& out) {
    RunQuery(L"select group_concat(displayName) from Conversations where skype_id " + MakeIdCondition(ids), RowToText,
             &out);
}

void SelectConversationMemberNames(const std::wstring& id, TextList& out) {
    out.clear();
    // The id arrives as text; only a number may reach the statement.
    if (!IsWholeNumber(id)) return;
    RunQuery(L"select distinct u.name from ConversationsToUsers ctu inner join users u on  ctu.[user_id] = "
             L"u.[skype_id] where ctu.[convo_id] = " +
                 id + L";",
             RowToTextList, &out);
}

void SelectLastMessageTimes(const std::vector<std::wstring>& identities, IdPairList& out) {
    out.clear();
    // Each conversation's newest shown message is one seek backwards in the
    // (conv_id, skype_timestamp) index, stepping over deleted ones, instead
    // of reading every message of the conversations (a whole age group
    // holds hundreds of thousands). A deleted newest message must not count:
    // no cached page ever holds it, so the conversation would be read again
    // on every selection.
    std::wstring query =
        L"select c.[skype_id], (select mess.[skype_timestamp] from [Messages] mess where mess.[conv_id] = "
        L"c.[skype_id] and mess.[isdeleted] is null order by mess.[skype_timestamp] desc limit 1) newest "
        L"from [Conversations] c";
    if (!identities.empty()) query += L" where c.[identity]" + QuotedList(identities);
    query += L" group by c.[skype_id] having newest is not null order by c.[skype_id]";
    HistoryTransaction transaction;
    RunQuery(query, RowToIdPairList, &out);
}

void SelectConversationIdsByNames(const std::vector<std::wstring>& names, IdList& out) {
    out.clear();
    if (names.empty()) return;
    const std::wstring list = QuotedList(names);
    HistoryTransaction transaction;
    RunQuery(L"select c.[skype_id] from [Conversations] c where c.[displayname] " + list + L" or c.[identity] " + list +
                 L" order by date",
             RowToIdList, &out);
}

void SelectLastMessageTimeByIdentity(TextTimeMap& out, int walkedRows) {
    out.clear();
    if (!IsHistoryDbOpen()) return;
    IdTextListMap identities;  // skype_id -> identities
    RunQuery(L"select identity, skype_id from Conversations", RowToIdTextListMap, &identities);
    // Newest first: a conversation's first row is its newest.
    IdPairList newest;
    RunQuery(L"select conv_id, skype_timestamp from Messages where isdeleted is null order by skype_timestamp desc "
             L"limit " + FormatDecimal(walkedRows),
             RowToIdPairList, &newest);
    std::map<int, int> times;  // skype_id -> newest time
    for (const auto& [id, time] : newest) times.emplace(id, time);
    if (static_cast<int>(newest.size()) >= walkedRows) {
        // The rest lie further back, if they have messages at all.
        std::vector<int> rest;
        for (const auto& [id, names] : identities)
            if (!times.count(id)) rest.push_back(id);
        if (!rest.empty()) {
            // One seek each in the (conversation, time) index.
            std::wostringstream query = MakeCLocaleStream();
            query << L"select c.column1, (select skype_timestamp from Messages where conv_id = c.column1 and "
                     L"isdeleted is null order by skype_timestamp desc limit 1) t from (values ";
            for (std::size_t i = 0; i < rest.size(); ++i) query << (i ? L", (" : L"(") << rest[i] << L")";
            query << L") c where t is not null";
            IdPairList older;
            RunQuery(query.str(), RowToIdPairList, &older);
            for (const auto& [id, time] : older) times.emplace(id, time);
        }
    }
    for (const auto& [id, time] : times) {
        auto found = identities.find(id);
        if (found == identities.end()) continue;
        for (const std::wstring& identity : found->second) {
            auto [entry, added] = out.emplace(identity, time);
            if (!added) entry->second = std::max(entry->second, time);
        }
    }
}

void SelectConversationKinds(const std::vector<std::wstring>& identities, ConversationKindMap& out) {
    out.clear();
    if (identities.empty()) return;
    RunQuery(L"select identity, type, displayname from Conversations where identity" + QuotedList(identities) +
                 L" order by id;",
             RowToConversationKind, &out);
}

void SelectAllConversationKinds(ConversationKindMap& out) {
    out.clear();
    // In id order, as above: of two conversations with one identity the later counts.
    RunQuery(L"select identity, type, displayname from Conversations order by id;", RowToConversationKind, &out);
}
