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

// " and not <unreadable>" on an id that needs no row of the table, or
// nothing.
std::string AndReadable(const UnreadableIds& ids, const std::string& column) {
    return ids.Empty() ? "" : " and not " + ids.Holds(column);
}

// The same as a first term: "not <unreadable> and ", or nothing. SQLite
// tests a term with a subquery after the others, so this one comes first.
std::string ReadableFirst(const UnreadableIds& ids, const std::string& column) {
    return ids.Empty() ? "" : "not " + ids.Holds(column) + " and ";
}

// The members that are contacts of the conversations meeting `condition`
// (on `part`). The contact is matched as kContactName, written so that
// main.db's index of account names finds it: the coalesce itself would have
// SQLite read every contact for each copy. Only a phone contact's own row
// is read, and not where it cannot be.
std::string MembersWhere(const std::string& condition, const Unreadable& unreadable) {
    const std::string readable = ReadableFirst(unreadable.contacts, "cont.[id]");
    return "insert or ignore into ConversationsToUsers (convo_id, user_id) select part.[convo_id] , cont.[id] from "
           "skypeDb.[Participants] part inner join skypeDb.Contacts cont on (cont.[skypename] = part.[identity] or "
           "(cont.[skypename] is null and " + readable + "cont.[pstnnumber] = part.[identity])) where " +
           condition + ";";
}

// The same members for a condition that holds for most of main.db's
// conversations (a history's first copy): each contact is read once and its
// participant rows found through main.db's index of identities, where
// MembersWhere would look up each participant's contact twice.
std::string AllMembersWhere(const std::string& condition, std::int64_t contactsMax, const Unreadable& unreadable) {
    const std::string readable =
        unreadable.contacts.Empty() ? "" : unreadable.contacts.ReadableRange("cont.[id]", 0, contactsMax) + " and ";
    return std::string("insert or ignore into ConversationsToUsers (convo_id, user_id) select part.[convo_id] , "
                       "cont.[id] from skypeDb.Contacts cont cross join skypeDb.[Participants] part on "
                       "part.[identity] = ") +
           kContactName + " where " + readable + condition + ";";
}

// The ids as a select of one column "id"; nothing for none.
std::string IdList(const std::vector<std::int64_t>& ids) {
    std::string list;
    for (const std::int64_t id : ids) list += (list.empty() ? "select " : " union select ") + SqlNumber(id);
    return list;
}

// The authors the lacking rows name, as a select of "id": those of the
// rows above the mark, and those found lacking before.
std::string AuthorCandidates(const Lacking& lacking) {
    std::string select =
        "select sender_id id from Messages where id > " + SqlNumber(lacking.rowMark) + " and sender_id is not null";
    if (!lacking.authors.empty()) select += " union " + IdList(lacking.authors);
    return "(" + select + ")";
}

// The conversations of the shown rows above the mark and those found
// lacking before, as a select of "id".
std::string ConversationCandidates(const Lacking& lacking) {
    std::string select =
        "select conv_id id from Messages where id > " + SqlNumber(lacking.rowMark) +
        " and isdeleted is null and conv_id is not null";
    if (!lacking.conversations.empty()) select += " union " + IdList(lacking.conversations);
    return "(" + select + ")";
}

constexpr char kNoUser[] = "not exists (select 1 from Users known where known.[skype_id] = c.id)";
constexpr char kNoConversation[] = "not exists (select 1 from Conversations histConv where histConv.[skype_id] = c.id)";

}  // namespace

std::int64_t SecondOf(std::int64_t milliseconds) {
    const std::int64_t second = milliseconds / 1000;
    return second * 1000 > milliseconds ? second - 1 : second;
}

std::string AuthorisationRefresh(const Unreadable& unreadable) {
    // Only users whose value differs are written: a synchronisation that
    // changes nothing writes no page. The unreadable ids are tested first:
    // SQLite tests a term with a subquery after the others.
    const std::string contactValue =
        "(select skypeDb.Contacts.isauthorized from skypeDb.Contacts where Users.skype_id = skypeDb.Contacts.id)";
    const std::string readable = ReadableFirst(unreadable.contacts, "Users.skype_id");
    return "update Users set isauthorized = " + contactValue + " where " + readable + "isauthorized is not " +
           contactValue + ";";
}

std::string NewContacts(std::int64_t usersMax, std::int64_t contactsMax, const Unreadable& unreadable) {
    return ContactsWhere(unreadable.contacts.ReadableRange("cont.id", usersMax, contactsMax));
}

std::string MissingContactsIn(std::int64_t first, std::int64_t last, const Unreadable& unreadable) {
    return ContactsWhere(unreadable.contacts.ReadableRange("cont.[id]", first, last) +
                         " and not exists (select 1 from Users known where known.[skype_id] = cont.[id])");
}

std::string MissingContacts(std::int64_t contactsMax, const Unreadable& unreadable) {
    const std::string readable =
        unreadable.contacts.Empty() ? "" : unreadable.contacts.ReadableRange("cont.[id]", 0, contactsMax) + " and ";
    return ContactsWhere(readable + "not exists (select 1 from Users known where known.[skype_id] = cont.[id])");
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
                        const std::vector<std::string>& excludedIdentities, const Unreadable& unreadable) {
    const std::string messages =
        "from skypeDb.Messages mess inner join skypeDb.[Conversations] conv on conv.[id] = mess.[convo_id] ";
    // A message of an unreadable conversation waits (MessagesWithoutConversation):
    // whether the user excluded it cannot be told.
    const std::string where =
        " where " + MessageRange(keyColumn, bound, aboveId) +
        AndReadable(unreadable.conversations, "mess.[convo_id]") +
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
                                        std::optional<std::int64_t> aboveId, std::int64_t fromSecond,
                                        const Unreadable& unreadable) {
    // "+": min() of the bare id would have SQLite walk main.db's messages in
    // id order from the first, the whole table when none waits; this reads
    // the seconds' index from fromSecond on. An unreadable conversation is
    // tested first, so its row is never looked for.
    const std::string lacking =
        "not exists (select 1 from skypeDb.[Conversations] conv where conv.[id] = mess.[convo_id])";
    return "select min(+mess.[id]) from skypeDb.Messages mess where mess.[timestamp] >= " + SqlNumber(fromSecond) +
           " and " + MessageRange(keyColumn, bound, aboveId) + kHasBody + " and " +
           (unreadable.conversations.Empty() ? lacking
                                             : "(" + unreadable.conversations.Holds("mess.[convo_id]") + " or " +
                                                   lacking + ")") +
           ";";
}

std::string NewConversationRows(std::int64_t historyMax, std::int64_t messengerMax, const Unreadable& unreadable) {
    // One the user cleared (its row deleted, its messages marked deleted)
    // has an id above the history's highest when it was the newest: it stays
    // out until a message of it is shown again.
    const std::string cleared =
        " and not exists (select 1 from Messages gone where gone.[conv_id] = conv.[id] and gone.[isdeleted] is not "
        "null and not exists (select 1 from Messages shown where shown.[conv_id] = conv.[id] and shown.[isdeleted] "
        "is null))";
    return ConversationsWhere(unreadable.conversations.ReadableRange("conv.[id]", historyMax, messengerMax) +
                              " and not exists (select id from Conversations histConv where histConv.[skype_id] = "
                              "conv.[id])" + cleared);
}

namespace {

std::string HeldConversationsIn(std::int64_t first, std::int64_t last) {
    return "part.[convo_id] > " + SqlNumber(first) + " and part.[convo_id] <= " + SqlNumber(last) +
           " and exists (select 1 from Conversations histConv where histConv.[skype_id] = part.[convo_id])";
}

}  // namespace

std::string NewConversationMembers(std::int64_t historyMax, std::int64_t messengerMax, std::int64_t contactsMax,
                                   const Unreadable& unreadable) {
    // A history without conversations gets every one's members.
    if (historyMax > 0) return ConversationMembersIn(historyMax, messengerMax, unreadable);
    return AllMembersWhere(HeldConversationsIn(historyMax, messengerMax), contactsMax, unreadable);
}

std::string ConversationMembersIn(std::int64_t first, std::int64_t last, const Unreadable& unreadable) {
    return MembersWhere(HeldConversationsIn(first, last), unreadable);
}

std::string NewConversations(std::int64_t historyMax, std::int64_t messengerMax) {
    return NewConversationRows(historyMax, messengerMax) + " " +
           NewConversationMembers(historyMax, messengerMax, messengerMax);
}

namespace {

// Each conversation id of the history's messages once (read from their
// index), then only those without a row that hold a visible message.
std::string MissingConversationIds(const Unreadable& unreadable) {
    return "(select ids.conv_id from (select distinct conv_id from Messages) ids "
           "where not exists (select 1 from Conversations histConv where histConv.[skype_id] = ids.conv_id) " +
           AndReadable(unreadable.conversations, "ids.conv_id") +
           " and exists (select 1 from Messages shown where shown.[conv_id] = ids.conv_id and shown.[isdeleted] is "
           "null))";
}

}  // namespace

std::string MissingConversationMembers(const Unreadable& unreadable) {
    return MembersWhere("part.[convo_id] in " + MissingConversationIds(unreadable) +
                            " and exists (select 1 from skypeDb.[Conversations] conv where conv.[id] = "
                            "part.[convo_id])",
                        unreadable);
}

std::string MissingConversationRows(const Unreadable& unreadable) {
    return ConversationsWhere("conv.[id] in " + MissingConversationIds(unreadable));
}

std::string MissingConversations() {
    // The members first: once the rows are in, nothing is lacking any more.
    return MissingConversationMembers() + " " + MissingConversationRows();
}

std::string LackingAuthors(const Lacking& lacking, const Unreadable& unreadable) {
    // The contacts by their ids, the unreadable ones never sought.
    std::string sql = ContactsWhere("cont.[id] in (select c.id from " + AuthorCandidates(lacking) + " c where " +
                                    kNoUser + AndReadable(unreadable.contacts, "c.id") + ")");
    if (unreadable.contacts.Empty()) return sql;
    // Named after the newest of their messages main.db holds.
    const std::string unreadableAuthors = "(select c.id from " + AuthorCandidates(lacking) + " c where " + kNoUser +
                                          " and " + unreadable.contacts.Holds("c.id") + ")";
    return sql + " insert into Users (skype_id, displayname, name, isauthorized) select m.sender_id, "
                 "coalesce(nullif(mess.[from_dispname], ''), mess.[author]), coalesce(mess.[author], ''), null "
                 "from Messages m inner join skypeDb.Messages mess on mess.[id] = m.skype_id where m.id in (select "
                 "max(newest.id) from Messages newest inner join skypeDb.Messages held on held.[id] = "
                 "newest.skype_id where newest.sender_id in " +
                 unreadableAuthors + " group by newest.sender_id);";
}

std::string LackingMembers(const Lacking& lacking, bool alsoTouched, const Unreadable& unreadable) {
    std::string conversations = "select c.id from " + ConversationCandidates(lacking) + " c where " +
                                (alsoTouched ? std::string("1") : std::string(kNoConversation)) +
                                AndReadable(unreadable.conversations, "c.id");
    if (lacking.membersFromRow)
        conversations += " union select conv_id from Messages where id > " + SqlNumber(*lacking.membersFromRow);
    if (!lacking.membersOf.empty()) conversations += " union " + IdList(lacking.membersOf);
    for (const auto& [first, last] : lacking.membersIn) {
        conversations += " union select skype_id from Conversations where skype_id > " + SqlNumber(first) +
                         " and skype_id <= " + SqlNumber(last);
    }
    return MembersWhere("part.[convo_id] in (" + conversations + ")", unreadable);
}

std::string LackingConversations(const Lacking& lacking, const Unreadable& unreadable) {
    return ConversationsWhere("conv.[id] in (select c.id from " + ConversationCandidates(lacking) + " c where " +
                              kNoConversation + AndReadable(unreadable.conversations, "c.id") + ")");
}

std::string StillLacking(const Lacking& lacking) {
    // A lacking conversation the user cleared since (no message of it shown)
    // is lacking no more.
    return "select 'a', c.id from " + AuthorCandidates(lacking) + " c where " + kNoUser +
           " union all select 'c', c.id from " + ConversationCandidates(lacking) + " c where " + kNoConversation +
           " and exists (select 1 from Messages shown where shown.[conv_id] = c.id and shown.[isdeleted] is null)"
           " union all select 'm', max(id) from Messages;";
}

std::string AllLacking(bool senderIndex) {
    // Each distinct author and conversation by a skip through its index:
    // one look per value, not per message.
    const std::string senders =
        senderIndex ? "s(id) as (select (select min(sender_id) from Messages) union all select (select "
                      "min(sender_id) from Messages where sender_id > s.id) from s where s.id is not null)"
                    : "s(id) as (select distinct sender_id from Messages)";
    return "with recursive " + senders +
           ", v(id) as (select (select min(conv_id) from Messages) union all select (select min(conv_id) from "
           "Messages where conv_id > v.id) from v where v.id is not null) "
           "select 'a', c.id from s c where c.id is not null and " + kNoUser +
           " union all select 'c', c.id from v c where c.id is not null and " + kNoConversation +
           " and exists (select 1 from Messages shown where shown.[conv_id] = c.id and shown.[isdeleted] is null)"
           " union all select 'm', max(id) from Messages;";
}

std::string NewParticipants(std::int64_t lowest, std::int64_t highest, const Unreadable& unreadable) {
    return MembersWhere("part.[id] > " + SqlNumber(lowest) + " and part.[id] <= " + SqlNumber(highest) +
                            " and exists (select 1 from Conversations histConv where histConv.[skype_id] = "
                            "part.[convo_id])",
                        unreadable);
}

std::string PhoneContactNames(const Unreadable& unreadable) {
    const std::string phoneOnly = "from skypeDb.Contacts cont where cont.[id] = Users.[skype_id] and cont.[skypename] "
                                  "is null and cont.[pstnnumber] is not null";
    const std::string readable = ReadableFirst(unreadable.contacts, "Users.[skype_id]");
    return "update Users set name = (select cont.[pstnnumber] " + phoneOnly + ") where " + readable +
           "exists (select 1 " + phoneOnly + " and cont.[pstnnumber] is not Users.[name]);";
}

std::string ConversationMembers(std::int64_t conversationId) {
    return MembersWhere("part.[convo_id] = " + SqlNumber(conversationId), kNoneUnreadable);
}

}  // namespace history_sql
