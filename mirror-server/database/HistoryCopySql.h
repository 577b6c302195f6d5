#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The statements with which the mirror copies from main.db into the history
// database, run on the history connection with main.db attached as
// kMainDbAlias (DbConnection::ExecuteAttached); the mirror runs a copy's
// statements in one transaction of its own, so none of them opens one.
// Every number is written by SqlNumber and every text by QuoteSqlText.
namespace history_sql {

inline constexpr char kKeyMilliseconds[] = "timestamp__ms";
inline constexpr char kKeySeconds[] = "timestamp";

// The name under which the statements below read main.db.
inline constexpr char kMainDbAlias[] = "skypeDb";

// The whole second a millisecond time falls in.
std::int64_t SecondOf(std::int64_t milliseconds);

// Every user's isauthorized from the messenger's contact of the same id.
std::string AuthorisationRefresh();

// Contacts with usersMax < id <= contactsMax, each named by its account
// name, else its phone number (as conversations and participants name it),
// else its display name.
std::string NewContacts(std::int64_t usersMax, std::int64_t contactsMax);

// " and conv.identity NOT in ('a', 'b') ", or empty for no names.
std::string ExclusionClause(const std::vector<std::string>& excludedIdentities);

// Every contact whose id no history user has, whatever the id.
std::string MissingContacts();

// Chat messages whose key column is at or after bound (for the millisecond
// key also whose seconds time is at or after the bound's second, so main.db's
// index on it can be used) or, when aboveId is given, whose id is above it;
// never one whose id the history holds already (soft-deleted rows included),
// one without body, or one of an excluded conversation. Authors without a
// contact row get a history user first (UnlistedAuthorsSql.h).
std::string NewMessages(const std::string& keyColumn, std::int64_t bound, std::optional<std::int64_t> aboveId,
                        const std::vector<std::string>& excludedIdentities);

// The lowest id of the messages NewMessages would read (with a body), of
// the seconds from fromSecond on, whose conversation row main.db does not
// have: one row, NULL when there is none.
std::string MessagesWithoutConversation(const std::string& keyColumn, std::int64_t bound,
                                        std::optional<std::int64_t> aboveId, std::int64_t fromSecond);

// Conversations with historyMax < id <= messengerMax and their members; a
// conversation or member pair already present is kept
// as it is, so a repeated attempt adds nothing twice. One the user cleared
// (no row, every message of it the history holds deleted) stays out with
// its members until a message of it is shown again.
std::string NewConversations(std::int64_t historyMax, std::int64_t messengerMax);

// Every conversation the history lacks although it
// holds a visible (not deleted) message of it, with its members: after a
// damaged page lost the row, not after the user cleared the conversation
// (which deletes the row and marks its messages deleted).
std::string MissingConversations();

// After the copy's messages, for the conversations of the history messages
// whose row id is above messageRowId (those the copy brought) that are
// still shown: the row of each the history lacks, and the members main.db
// lists that the history lacks. One the user cleared before the copy comes
// back with the message; one cleared after the copy wrote its messages
// (they are marked deleted) stays out.
std::string ConversationsOfMessagesAbove(std::int64_t messageRowId);

// Before ConversationsOfMessagesAbove, the contacts of the authors of the
// history messages whose row id is above messageRowId that the history
// lacks: the copy's messages come with their authors also when the new
// contacts' range could not be read.
std::string AuthorsOfMessagesAbove(std::int64_t messageRowId);

// The members of main.db's participant rows with lowest < id <= highest
// whose conversation the history holds; those present are kept.
std::string NewParticipants(std::int64_t lowest, std::int64_t highest);

// Users an older Kelvarin named by display name although their contact has
// only a phone number: named by that number, as their conversations and
// participant rows name them.
std::string PhoneContactNames();

// The members of one conversation; those already present are kept, the
// others are still added.
std::string ConversationMembers(std::int64_t conversationId);

}  // namespace history_sql
