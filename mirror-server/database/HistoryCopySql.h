#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UnreadableIds.h"

// The statements with which the mirror copies from main.db into the history
// database, run on the history connection with main.db attached as
// kMainDbAlias (DbConnection::ExecuteAttached); the mirror runs a copy's
// statements in one transaction of its own, so none of them opens one.
// Every number is written by SqlNumber and every text by QuoteSqlText.
namespace history_sql {

// main.db's rows known to be unreadable: every statement below keeps SQLite
// off them. A message of an unreadable conversation waits as one whose
// conversation row main.db lacks (its exclusion cannot be told).
struct Unreadable {
    UnreadableIds contacts;
    UnreadableIds conversations;
};
inline const Unreadable kNoneUnreadable{};

// Stored messages whose author's Users row or conversation's row the history
// lacks, as the mirror knows them: every history message with a row id above
// rowMark (the copy's own, a take-over's) and the authors and conversations
// found lacking before. Members of the conversations of the rows above
// membersFromRow (when given) and of membersOf are still to come as well.
struct Lacking {
    std::int64_t rowMark = 0;
    std::vector<std::int64_t> authors;
    std::vector<std::int64_t> conversations;
    std::optional<std::int64_t> membersFromRow;
    std::vector<std::int64_t> membersOf;
    // Conversations first < id <= last of the history whose members are
    // still to come.
    std::vector<std::pair<std::int64_t, std::int64_t>> membersIn;
};

inline constexpr char kKeyMilliseconds[] = "timestamp__ms";
inline constexpr char kKeySeconds[] = "timestamp";

// The name under which the statements below read main.db.
inline constexpr char kMainDbAlias[] = "skypeDb";

// The whole second a millisecond time falls in.
std::int64_t SecondOf(std::int64_t milliseconds);

// Every user's isauthorized from the messenger's contact of the same id.
std::string AuthorisationRefresh(const Unreadable& unreadable = kNoneUnreadable);

// Contacts with usersMax < id <= contactsMax, each named by its account
// name, else its phone number (as conversations and participants name it),
// else its display name.
std::string NewContacts(std::int64_t usersMax, std::int64_t contactsMax,
                        const Unreadable& unreadable = kNoneUnreadable);

// " and conv.identity NOT in ('a', 'b') ", or empty for no names.
std::string ExclusionClause(const std::vector<std::string>& excludedIdentities);

// Contacts with first < id <= last that no history user has: main.db's
// rows that could not be read before.
std::string MissingContactsIn(std::int64_t first, std::int64_t last, const Unreadable& unreadable = kNoneUnreadable);

// The members of the history's conversations with first < id <= last;
// those present are kept.
std::string ConversationMembersIn(std::int64_t first, std::int64_t last,
                                  const Unreadable& unreadable = kNoneUnreadable);

// Every contact whose id no history user has, whatever the id.
std::string MissingContacts(std::int64_t contactsMax = 0, const Unreadable& unreadable = kNoneUnreadable);

// Chat messages whose key column is at or after bound (for the millisecond
// key also whose seconds time is at or after the bound's second, so main.db's
// index on it can be used) or, when aboveId is given, whose id is above it;
// never one whose id the history holds already (soft-deleted rows included),
// one without body, or one of an excluded conversation. Authors without a
// contact row get a history user first (UnlistedAuthorsSql.h).
std::string NewMessages(const std::string& keyColumn, std::int64_t bound, std::optional<std::int64_t> aboveId,
                        const std::vector<std::string>& excludedIdentities,
                        const Unreadable& unreadable = kNoneUnreadable);

// The lowest id of the messages NewMessages would read (with a body), of
// the seconds from fromSecond on, whose conversation row main.db does not
// have: one row, NULL when there is none.
std::string MessagesWithoutConversation(const std::string& keyColumn, std::int64_t bound,
                                        std::optional<std::int64_t> aboveId, std::int64_t fromSecond,
                                        const Unreadable& unreadable = kNoneUnreadable);

// Conversations with historyMax < id <= messengerMax and their members; a
// conversation or member pair already present is kept
// as it is, so a repeated attempt adds nothing twice. One the user cleared
// (no row, every message of it the history holds deleted) stays out with
// its members until a message of it is shown again.
std::string NewConversations(std::int64_t historyMax, std::int64_t messengerMax);
// The same in two parts, each a step of its own: the rows, then the
// members (main.db's contacts with ids up to contactsMax are read for a
// history without conversations, which gets every one's members).
std::string NewConversationRows(std::int64_t historyMax, std::int64_t messengerMax,
                                const Unreadable& unreadable = kNoneUnreadable);
std::string NewConversationMembers(std::int64_t historyMax, std::int64_t messengerMax, std::int64_t contactsMax,
                                   const Unreadable& unreadable = kNoneUnreadable);

// Every conversation the history lacks although it
// holds a visible (not deleted) message of it, with its members: after a
// damaged page lost the row, not after the user cleared the conversation
// (which deletes the row and marks its messages deleted).
std::string MissingConversations();
// The same in two parts, each a step of its own: the members of those
// conversations, then their rows.
std::string MissingConversationMembers(const Unreadable& unreadable = kNoneUnreadable);
std::string MissingConversationRows(const Unreadable& unreadable = kNoneUnreadable);

// The Users rows of the lacking authors from their contacts of main.db; an
// author whose contact row cannot be read gets a user named from the newest
// of its messages main.db still holds, as an author without a contact row
// does, so the message is shown.
std::string LackingAuthors(const Lacking& lacking, const Unreadable& unreadable = kNoneUnreadable);

// The members of the lacking conversations whose rows main.db has, written
// before those rows (once they are in nothing is lacking any more), and of
// every conversation of a shown message above the row mark when
// alsoTouched (a later copy: an earlier one may have missed some).
std::string LackingMembers(const Lacking& lacking, bool alsoTouched,
                           const Unreadable& unreadable = kNoneUnreadable);

// The rows of the lacking conversations that hold a shown message. One the
// user cleared before the copy comes back with a new message; one cleared
// after the copy wrote its messages (they are marked deleted) stays out.
std::string LackingConversations(const Lacking& lacking, const Unreadable& unreadable = kNoneUnreadable);

// Reads only the history: the rows ('a', id) of the authors and ('c', id)
// of the conversations still lacking among those named by `lacking`, and
// ('m', highest message row id).
std::string StillLacking(const Lacking& lacking);

// Reads only the history, for a mirror that knows nothing of it yet: every
// author ('a', id) and conversation with a shown message ('c', id) its
// messages name that it lacks, found through the messages' indexes, and
// ('m', highest message row id). senderIndex: the history has an index of
// the messages' authors.
std::string AllLacking(bool senderIndex);
inline constexpr char kSenderIndex[] = "messages_sender_id";

// The members of main.db's participant rows with lowest < id <= highest
// whose conversation the history holds; those present are kept.
std::string NewParticipants(std::int64_t lowest, std::int64_t highest, const Unreadable& unreadable = kNoneUnreadable);

// Users an older Kelvarin named by display name although their contact has
// only a phone number: named by that number, as their conversations and
// participant rows name them.
std::string PhoneContactNames(const Unreadable& unreadable = kNoneUnreadable);

// The members of one conversation; those already present are kept, the
// others are still added.
std::string ConversationMembers(std::int64_t conversationId);

}  // namespace history_sql
