/*
 * These functions build the message collection for a chat. A single joined select over chats,
 * messages, conversations and contacts runs read-only on its own connection, with a bounded retry.
 * It returns one row per message and participant, ordered by message id. SelectChatMessages groups
 * adjacent rows with the same id, makes one ChatMessage from each group's first row, and gives
 * that message the participant slices of every row in the group. The chat is matched by a like
 * pattern its name must end with, escaped so wildcards in the name match only themselves.
 */
#include "ChatMessages.h"

#include "ChatMessage.h"
#include "Collections.h"
#include "DbConnection.h"
#include "DebugTrace.h"
#include "Guard.h"
#include "LikePattern.h"
#include "Seams.h"
#include "RowValues.h"
#include "ServerTables.h"
#include "Utf8Text.h"

namespace {

constexpr int kQueryAttempts = 3;
// Each attempt after a failure waits this long, so three failing attempts make two pauses of 1000
// ms.
constexpr unsigned kQueryPauseMs = 1000;

// Message columns 0-8, sender 9-13, conversation 14-16, one participant of
// the conversation 17-21: a message comes once per participant, and the
// rows of one message follow each other.
constexpr const char* kChatMessagesSelect =
    "select distinct mess.id, mess.timestamp, mess.author, mess.from_dispname, mess.body_xml, "
    "mess.edited_timestamp, mess.reason, mess.type, mess.chatmsg_status, "
    "sender.id, sender.skypename, sender.fullname, sender.displayname, sender.isauthorized, "
    "conv.id, conv.displayname, conv.identity, "
    "cont_conv.id, cont_conv.skypename, cont_conv.fullname, cont_conv.displayname, cont_conv.isauthorized "
    "from [main].[Chats] out_chats "
    "inner join [main].[Messages] mess on mess.convo_id = out_chats.conv_dbid "
    "inner join [main].[Conversations] conv on conv.id = mess.convo_id "
    "left join [main].[Contacts] sender on sender.skypename = mess.author "
    "left join [main].[Contacts] cont_conv on cont_conv.skypename in "
    "(select identity from [main].[Participants] where convo_id = conv.id) "
    "where out_chats.name like ?1 escape '\\' "
    "order by mess.id, cont_conv.id";
// ParticipantRows keeps columns 17-21 of each row, from this index to the end.
constexpr std::size_t kParticipantColumn = 17;

// Runs the select on a connection of its own, again after a pause while it
// fails, a bounded number of times.
DbRows RunChatMessagesSelect(const std::string& pattern, const std::string& mainDbPathUtf8) {
    DbRows rows;
    DbConnection connection(mainDbPathUtf8);
    // A database that cannot be opened gives no rows, and no attempt is traced.
    if (FAILED(connection.Connect(DbConnection::kOpenReadOnly))) return rows;
    // The pattern is bound as ?1. The select's escape '\' clause makes the backslashes that
    // EscapeLikeText adds take effect.
    const SqlValue values[] = {pattern};
    for (int attempt = 1; attempt <= kQueryAttempts; ++attempt) {
        if (connection.Run(kChatMessagesSelect, values, &rows) == SQLITE_OK) break;
        // The tests count this exact trace text to see how many attempts ran.
        DebugTrace("Failed execute SQL in CDBTable::SelectQuery\n");
        // A busy main.db was waited for already, up to the bound.
        if (connection.LastFailureWasBusy()) break;
        // No pause follows the last attempt.
        if (attempt < kQueryAttempts) seams::RetryPause(kQueryPauseMs);
    }
    return rows;
}

// The participant part of each row of one message.
DbRows ParticipantRows(const DbRows& rows, std::size_t begin, std::size_t end) {
    DbRows participants;
    for (std::size_t i = begin; i < end; ++i) {
        const DbRow& row = rows[i];
        // A participant with no matching contact leaves the left-joined column 17 empty. Such rows
        // add nothing, so a message can end up with no participants at all.
        if (RowValue(row, kParticipantColumn).empty()) continue;
        participants.emplace_back(row.begin() + static_cast<std::ptrdiff_t>(kParticipantColumn), row.end());
    }
    return participants;
}

}  // namespace

HRESULT NewEmptyChatMessageCollection(IChatMessageCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    winlib::ObjectPtr<ChatMessageCollection> collection;
    const HRESULT hr = winlib::CreateObject<ChatMessageCollection>(collection);
    if (FAILED(hr)) return hr;
    return collection->QueryInterface(__uuidof(IChatMessageCollection), reinterpret_cast<void**>(out));
}

// Only a leading %, so the name must end the chat's name. For instance a_1 becomes %a\_1, which
// matches names ending in a_1 but not in ab1.
std::string EndsWithLikePattern(std::string_view text) { return "%" + EscapeLikeText(text); }

HRESULT SelectChatMessages(const std::string& chatNameUtf8, std::wstring_view mainDbPath, CDBCache2* cache,
                           IChatMessageCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        winlib::ObjectPtr<ChatMessageCollection> collection;
        HRESULT hr = winlib::CreateObject<ChatMessageCollection>(collection);
        if (FAILED(hr)) return hr;
        // If every attempt fails, rows is empty and the loop makes an empty collection that is
        // still returned with S_OK.
        const DbRows rows = RunChatMessagesSelect(EndsWithLikePattern(chatNameUtf8), EncodeUtf8(mainDbPath));
        // Example: ids 5, 5, 7 in rows 0-2 give the groups [0,2) and [2,3). This depends on the
        // order by mess.id keeping each message's rows adjacent.
        for (std::size_t begin = 0, end = 0; begin < rows.size(); begin = end) {
            const std::string& id = RowValue(rows[begin], 0);
            for (end = begin + 1; end < rows.size() && RowValue(rows[end], 0) == id;) ++end;
            winlib::ObjectPtr<ChatMessage> message;
            hr = winlib::CreateObject<ChatMessage>(message);
            if (FAILED(hr)) return hr;
            message->SetPath(mainDbPath);
            message->SetCache(cache);
            message->SetTable(server_tables::kMessages);
            const DbRows participants = ParticipantRows(rows, begin, end);
            // The message, sender and conversation columns come from the group's first row only;
            // the other rows add just their participants.
            hr = message->LoadChatMessageFromRow(rows[begin], &participants);
            // Any failure abandons the whole collection and returns that result, with *out still
            // null.
            if (FAILED(hr)) return hr;
            hr = collection->Add(message.Get());
            if (FAILED(hr)) return hr;
        }
        return collection->QueryInterface(__uuidof(IChatMessageCollection), reinterpret_cast<void**>(out));
    });
}
