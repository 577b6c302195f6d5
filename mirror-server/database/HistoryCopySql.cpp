#include "HistoryCopySql.h"

#include "UnlistedAuthorsSql.h"
#include "Utf8SqlText.h"

namespace history_sql {
namespace {

// A contact's name as conversation identities and participant rows give
// it: the account name, else for a contact with only a phone number that
// number.
constexpr char kContactName[] = "coalesce(cont.[skypename], cont.[pstnnumber])";

// main.db's contacts meeting `condition` (on `cont`) as users; one with
// neither name nor number is named by its display name.
std::string ContactsWhere(const std::string& condition) {
    return std::string("insert into Users (skype_id, displayname, name, isauthorized) select cont.id, "
                       "cont.displayname, coalesce(") +
           kContactName + ", cont.displayname), cont.isauthorized from skypeDb.Contacts cont where " + condition +
           ";";
}

// main.db's conversations meeting `condition` (on `conv`), with a date of
// "0" where they have none.
std::string ConversationsWhere(const std::string& condition) {
    return "insert into Conversations (skype_id, identity, displayname, type, date) select  conv.[id], "
           "conv.[identity], conv.[displayname], conv.[type], coalesce(conv.[last_activity_timestamp], '0') "
           "from skypeDb.[Conversations] conv where " + condition + ";";
}

// The members that are contacts of the conversations meeting `condition`
// (on `part`). The contact is matched as kContactName, written so that
// main.db's index of account names finds it: the coalesce itself would have
// SQLite read every contact for each copy.
std::string MembersWhere(const std::string& condition) {
    return "insert or ignore into ConversationsToUsers (convo_id, user_id) select part.[convo_id] , cont.[id] from "
           "skypeDb.[Participants] part inner join skypeDb.Contacts cont on (cont.[skypename] = part.[identity] or "
           "(cont.[skypename] is null and cont.[pstnnumber] = part.[identity])) where " +
           condition + ";";
}

// The same members for a condition that holds for most of main.db's
// conversations (a history's first copy): each contact is read once and its
// participant rows found through main.db's index of identities, where
// MembersWhere would look up each participant's contact twice.
std::string AllMembersWhere(const std::string& condition) {
    return std::string("insert or ignore into ConversationsToUsers (convo_id, user_id) select part.[convo_id] , "
                       "cont.[id] from skypeDb.Contacts cont cross join skypeDb.[Participants] part on "
                       "part.[identity] = ") +
           kContactName + " where " + condition + ";";
}

}  // namespace

std::int64_t SecondOf(std::int64_t milliseconds) {
    const std::int64_t second = milliseconds / 1000;
    return second * 1000 > milliseconds ? second - 1 : second;
}

std::string AuthorisationRefresh() {
    // Only users whose value differs are written: a synchronisation that
    // changes nothing writes no page.
    const std::string contactValue =
        "(select skypeDb.Contacts.isauthorized from skypeDb.Contacts where Users.skype_id = skypeDb.Contacts.id)";
    return "update Users set isauthorized = " + contactValue + " where isauthorized is not " + contactValue + ";";
}

std::string NewContacts(std::int64_t usersMax, std::int64_t contactsMax) {
    return ContactsWhere("cont.id > " + SqlNumber(usersMax) + " and cont.id <= " + SqlNumber(contactsMax));
}

std::string MissingContacts() {
    return ContactsWhere("not exists (select 1 from Users known where known.[skype_id] = cont.[id])");
}

std::string ExclusionClause(const std::vector<std::string>& excludedIdentities) {
    if (excludedIdentities.empty()) return {};
    std::string clause = " and conv.identity NOT in (";
    for (std::size_t i = 0; i < excludedIdentities.size(); ++i) {
        if (i > 0) clause += ", ";
        clause += QuoteSqlText(excludedIdentities[i]);
    }
    return clause + ") ";
}

namespace {

// The messages NewMessages reads (on `mess`), before its other conditions.
std::string MessageRange(const std::string& keyColumn, std::int64_t bound, std::optional<std::int64_t> aboveId) {
    const std::string key = keyColumn == kKeySeconds ? kKeySeconds : kKeyMilliseconds;
    // ">=": a message written after a synchronisation in the same second as
    // the newest copied one is still new. The id bound catches messages
    // that reach main.db after newer ones (delivered late, older time).
    std::string since = "mess.[" + key + "] >= " + SqlNumber(bound);
    if (key == kKeyMilliseconds) {
        // main.db indexes only the seconds column: the same bound in whole
        // seconds lets SQLite read just the newest messages.
        since = "(mess.[timestamp] >= " + SqlNumber(SecondOf(bound)) + " and " + since + ")";
    }
    if (aboveId) since = "(" + since + " or mess.[id] > " + SqlNumber(*aboveId) + ")";
    return since;
}

constexpr char kHasBody[] = " and mess.[body_xml] is not null and length([body_xml]) > 0";

}  // namespace

std::string NewMessages(const std::string& keyColumn, std::int64_t bound, std::optional<std::int64_t> aboveId,
                        const std::vector<std::string>& excludedIdentities) {
    const std::string messages =
        "from skypeDb.Messages mess inner join skypeDb.[Conversations] conv on conv.[id] = mess.[convo_id] ";
    const std::string where =
        " where " + MessageRange(keyColumn, bound, aboveId) +
        " and not exists (select id from Messages histMess where histMess.[skype_id] = mess.id)" + kHasBody +
        ExclusionClause(excludedIdentities);
    // Whoever wrote them: an author without a contact row gets a user of
    // its own first.
    return unlisted_authors::AddUsers(messages + where) +
           " insert into Messages (body, conv_id, sender_id, skype_timestamp, skype_id, type, skype_date, "
           "skype_time)  select mess.body_xml, mess.convo_id, " + unlisted_authors::kSenderId +
           ", mess.[timestamp],  mess.[id], conv.[type], CAST((mess.[timestamp]/86400)*86400 as integer), "
           "CAST(mess.[timestamp]%86400 as integer) " + messages +
           "left join UsersAllowHistory skyusah on skyusah.[name] = conv.identity and skyusah.[is_allowed] <> 0" +
           unlisted_authors::kSenderContactJoin + where + ";";
}

std::string MessagesWithoutConversation(const std::string& keyColumn, std::int64_t bound,
                                        std::optional<std::int64_t> aboveId, std::int64_t fromSecond) {
    // "+": min() of the bare id would have SQLite walk main.db's messages in
    // id order from the first, the whole table when none waits; this reads
    // the seconds' index from fromSecond on.
    return "select min(+mess.[id]) from skypeDb.Messages mess where mess.[timestamp] >= " + SqlNumber(fromSecond) +
           " and " + MessageRange(keyColumn, bound, aboveId) + kHasBody +
           " and not exists (select 1 from skypeDb.[Conversations] conv where conv.[id] = mess.[convo_id]);";
}

std::string NewConversations(std::int64_t historyMax, std::int64_t messengerMax) {
    const std::string range = " > " + SqlNumber(historyMax) + " and ";
    // One the user cleared (its row deleted, its messages marked deleted)
    // has an id above the history's highest when it was the newest: it stays
    // out until a message of it is shown again.
    const std::string cleared =
        " and not exists (select 1 from Messages gone where gone.[conv_id] = conv.[id] and gone.[isdeleted] is not "
        "null and not exists (select 1 from Messages shown where shown.[conv_id] = conv.[id] and shown.[isdeleted] "
        "is null))";
    return ConversationsWhere("conv.[id]" + range + "conv.[id] <= " + SqlNumber(messengerMax) +
                              " and not exists (select id from Conversations histConv where histConv.[skype_id] = "
                              "conv.[id])" + cleared) +
           // A history without conversations gets every one's members.
           " " +
           (historyMax > 0 ? MembersWhere : AllMembersWhere)(
               "part.[convo_id]" + range + "part.[convo_id] <= " + SqlNumber(messengerMax) +
               " and exists (select 1 from Conversations histConv where histConv.[skype_id] = part.[convo_id])");
}

std::string MissingConversations() {
    // Each conversation id of the history's messages once (read from their
    // index), then only those without a row that hold a visible message.
    const std::string lacking =
        "(select ids.conv_id from (select distinct conv_id from Messages) ids "
        "where not exists (select 1 from Conversations histConv where histConv.[skype_id] = ids.conv_id) "
        "and exists (select 1 from Messages shown where shown.[conv_id] = ids.conv_id and shown.[isdeleted] is null))";
    // The members first: once the rows are in, nothing is lacking any more.
    return MembersWhere("part.[convo_id] in " + lacking +
                        " and exists (select 1 from skypeDb.[Conversations] conv where conv.[id] = part.[convo_id])") +
           " " + ConversationsWhere("conv.[id] in " + lacking);
}

std::string ConversationsOfMessagesAbove(std::int64_t messageRowId) {
    // Not "distinct": SQLite would then read every message's conversation
    // from its index instead of the new rows by their ids. Only messages
    // still shown: a conversation the user cleared after the copy wrote its
    // messages (its row deleted, they marked deleted) stays cleared.
    const std::string touched =
        "(select conv_id from Messages where id > " + SqlNumber(messageRowId) + " and isdeleted is null)";
    // The rows first, then the members of those the history now holds (a
    // conversation main.db lacks gets neither).
    return ConversationsWhere("conv.[id] in " + touched +
                              " and not exists (select 1 from Conversations histConv where histConv.[skype_id] = "
                              "conv.[id])") +
           " " +
           MembersWhere("part.[convo_id] in " + touched +
                        " and exists (select 1 from Conversations histConv where histConv.[skype_id] = "
                        "part.[convo_id])");
}

std::string AuthorsOfMessagesAbove(std::int64_t messageRowId) {
    // The new rows by their row ids; main.db's contact rows only of authors
    // the history lacks, so a damaged page of others' rows is not read.
    return ContactsWhere("cont.[id] in (select m.sender_id from Messages m where m.id > " + SqlNumber(messageRowId) +
                         " and not exists (select 1 from Users known where known.[skype_id] = m.sender_id))");
}

std::string NewParticipants(std::int64_t lowest, std::int64_t highest) {
    return MembersWhere("part.[id] > " + SqlNumber(lowest) + " and part.[id] <= " + SqlNumber(highest) +
                        " and exists (select 1 from Conversations histConv where histConv.[skype_id] = "
                        "part.[convo_id])");
}

std::string PhoneContactNames() {
    const std::string phoneOnly = "from skypeDb.Contacts cont where cont.[id] = Users.[skype_id] and cont.[skypename] "
                                  "is null and cont.[pstnnumber] is not null";
    return "update Users set name = (select cont.[pstnnumber] " + phoneOnly + ") where exists (select 1 " + phoneOnly +
           " and cont.[pstnnumber] is not Users.[name]);";
}

std::string ConversationMembers(std::int64_t conversationId) {
    return MembersWhere("part.[convo_id] = " + SqlNumber(conversationId));
}

}  // namespace history_sql
