/*
 * Builds the shared history fixture. MakeMessages fills a static message list once, and FixtureKey
 * derives a message's key from its place in that list. CreatePopulatedHistory creates a schema-18
 * database and writes users, conversations, members, a bookmark, allow rows and then every message
 * in list order. Because the messages are written in that order, each row id equals the list
 * position plus one, which is the row id FixtureKey returns. The whole script runs as a single
 * transaction.
 */
#include "PopulatedHistory.h"

#include <map>
#include <stdexcept>

#include "HistoryDb.h"

namespace statementstest {
namespace {

// The fixture's own quoting, apart from the code under test.
std::wstring Quoted(const std::wstring& text) {
    // Only single quotes are doubled, so "d'art" becomes 'd''art'; every other character,
    // backslash included, is copied as it is.
    std::wstring out = L"'";
    for (wchar_t c : text) {
        if (c == L'\'') out += L'\'';
        out += c;
    }
    return out + L"'";
}

// Bodies of conversation 11 that the search tests look for, by skype_id.
const std::map<int, std::wstring>& SearchBodies() {
    // Built on first use; each id lies in conversation 11's range from 2001 to 2030, and 2030 is
    // the deleted one.
    static const std::map<int, std::wstring> bodies = {
        {2001, L"I&apos;m here"},
        {2002, L"I'm raw"},
        {2003, L"50% off"},
        {2004, L"5000 off"},
        {2005, L"snake_case"},
        {2006, L"snakeXcase"},
        {2007, L"say &quot;hi&quot;"},
        {2008, L"Tom &amp; Jerry"},
        {2009, L"x &lt; y &gt; z"},
        {2010, L"back\\slash"},
        {2011, L"<b>Bold</b> move"},
        {2030, L"I&apos;m deleted"},
    };
    return bodies;
}

std::vector<FixtureMessage> MakeMessages() {
    std::vector<FixtureMessage> messages;
    // Sixty messages, one every 6 hours. Even i is sent by user 1 and odd i by user 2, so 1001
    // comes from me and 1002 from alice.
    for (int i = 0; i < 60; ++i) {
        const int id = 1001 + i;
        messages.push_back({id, 10, i % 2 ? 2 : 1, kAliceStart + i * 6 * kHour,
                            L"Alice thread message " + std::to_wstring(i + 1), id == 1011 || id == 1060});
    }
    for (int i = 0; i < 30; ++i) {
        const int id = 2001 + i;
        auto special = SearchBodies().find(id);
        // A listed search body replaces the default numbered note; every other message gets "Bob
        // daily note" and its number.
        messages.push_back({id, 11, i % 2 ? 3 : 1, kBobStart + i * kDay,
                            special != SearchBodies().end() ? special->second
                                                            : L"Bob daily note " + std::to_wstring(i + 1),
                            id == 2030});
    }
    // Senders cycle by index modulo 4: index 0 is sent by user 2, index 3 by user 1, and index 4
    // by user 2 again.
    const int groupSenders[] = {2, 3, 4, 1};
    for (int night = 0; night < 10; ++night) {
        for (int half = 0; half < 2; ++half) {
            const int index = night * 2 + half;
            // Two messages per night, the second one hour after the first, with ids 3001 to 3020
            // in time order.
            messages.push_back({3001 + index, 12, groupSenders[index % 4], kGroupStart + night * kDay + half * kHour,
                                L"Group night " + std::to_wstring(night + 1) + (half ? L" after" : L" before"),
                                false});
        }
    }
    // All five are deleted, which is what keeps conversation 13 out of the visible lists.
    for (int i = 0; i < 5; ++i)
        messages.push_back({4001 + i, 13, i % 2 ? 5 : 1, kMalloryStart + i * kDay, L"Mallory says hi", true});
    for (int i = 0; i < 5; ++i) {
        const int id = 5001 + i;
        messages.push_back({id, 14, i % 2 ? 4 : 1, kCarolStart + i * 2 * kHour,
                            L"Carol autumn " + std::to_wstring(i + 1), id == 5003 || id == 5005});
    }
    return messages;
}

}  // namespace

const std::vector<FixtureMessage>& FixtureMessages() {
    // Built once; the returned reference stays valid for the whole test run.
    static const std::vector<FixtureMessage> messages = MakeMessages();
    return messages;
}

MessageKey FixtureKey(int skypeId) {
    const std::vector<FixtureMessage>& messages = FixtureMessages();
    // A linear search where index i gives row id i + 1. For example, 2001 follows the 60 messages
    // of conversation 10, so it sits at index 60 with row id 61.
    for (std::size_t i = 0; i < messages.size(); ++i)
        if (messages[i].skypeId == skypeId) return {messages[i].timestamp, static_cast<std::int64_t>(i) + 1};
    throw std::out_of_range("no such fixture message");
}

void CreatePopulatedHistory(const std::wstring& path) {
    testsupport::CreateHistoryDb(path, 18);
    std::wstring sql =
        L"begin;"
        L"insert into Users (skype_id, name, displayname, isauthorized) values "
        L"(1, 'me', 'Me Myself', 1), (2, 'alice', 'Alice', 1), (3, 'bob', 'Bob O''Brien', 1), "
        L"(4, 'carol', NULL, 1), (5, 'mallory', 'Mallory', NULL), (6, 'trent', 'Trent', 0), "
        L"(7, '', 'Nameless', 1);"
        L"insert into Conversations (skype_id, identity, displayname, type, date) values "
        L"(10, 'alice', 'Alice', 1, 1000), (11, 'bob', 'Bob O''Brien', 1, 2000), "
        L"(12, '#me/$alice;d''art', 'Art d''Eco', 2, 3000), (13, 'mallory', 'Mallory', 1, 500), "
        L"(14, 'carol', '', 1, 0);"
        L"insert into ConversationsToUsers (user_id, convo_id) values "
        L"(1, 10), (2, 10), (1, 11), (3, 11), (1, 12), (2, 12), (3, 12), (4, 12), (1, 13), (5, 13), "
        L"(1, 14), (4, 14);"
        L"insert into Bookmarks (message_id, body) values (1005, 'first bookmark');"
        L"insert into UsersAllowHistory (name, is_allowed) values ('alice', 1), ('bob', 0);";
    // Maps each conversation to its message type, 2 for group 12 and 1 otherwise; at() throws for
    // a conversation that is not listed.
    const std::map<int, int> types = {{10, 1}, {11, 1}, {12, 2}, {13, 1}, {14, 1}};
    for (const auto& m : FixtureMessages()) {
        // skype_date is the timestamp rounded down to a whole day and skype_time is the remainder.
        // For kBobStart, 1704888000, that gives 1704844800 and 43200. A visible message stores
        // NULL rather than 0 in isdeleted.
        sql += L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date, type, "
               L"skype_time, isdeleted) values (" +
               Quoted(m.body) + L", " + std::to_wstring(m.conversationId) + L", " + std::to_wstring(m.senderId) +
               L", " + std::to_wstring(m.skypeId) + L", " + std::to_wstring(m.timestamp) + L", " +
               std::to_wstring(m.timestamp / kDay * kDay) + L", " + std::to_wstring(types.at(m.conversationId)) +
               L", " + std::to_wstring(m.timestamp % kDay) + L", " + (m.deleted ? L"1" : L"NULL") + L");";
    }
    // Ends the transaction opened by the script's first statement.
    sql += L"commit;";
    testsupport::ExecuteHistorySql(path, sql);
}

}  // namespace statementstest
