#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The statements with which the mirror copies from main.db (attached to the
// history connection as skypeDb) into the history database. Every number is
// written by SqlNumber and every text by QuoteSqlText.
namespace history_sql {

inline constexpr char kKeyMilliseconds[] = "timestamp__ms";
inline constexpr char kKeySeconds[] = "timestamp";

// The clean-up after a failed attempt of any script below: the script
// attaches main.db and detaches it only when it runs to its end.
inline constexpr char kDetachMainDb[] = "DETACH DATABASE skypeDb;";

// The whole second a millisecond time falls in.
std::int64_t SecondOf(std::int64_t milliseconds);

// Every user's isauthorized from the messenger's contact of the same id.
std::string AuthorisationRefresh(const std::string& mainDbPath);

// Contacts with usersMax < id <= contactsMax.
std::string NewContacts(const std::string& mainDbPath, std::int64_t usersMax, std::int64_t contactsMax);

// " and conv.identity NOT in ('a', 'b') ", or empty for no names.
std::string ExclusionClause(const std::vector<std::string>& excludedIdentities);

// Chat messages whose key column is at or after bound (for the millisecond
// key also whose seconds time is at or after the bound's second, so main.db's
// index on it can be used) or, when aboveId is given, whose id is above it;
// never one whose id the history holds already (soft-deleted rows included),
// one without body, or one of an excluded conversation. Authors without a
// contact row get a history user first (UnlistedAuthorsSql.h).
std::string NewMessages(const std::string& mainDbPath, const std::string& keyColumn, std::int64_t bound,
                        std::optional<std::int64_t> aboveId, const std::vector<std::string>& excludedIdentities);

// Conversations with historyMax < id <= messengerMax and their members, in
// one transaction; a conversation or member pair already present is kept
// as it is, so a repeated attempt adds nothing twice.
std::string NewConversations(const std::string& mainDbPath, std::int64_t historyMax, std::int64_t messengerMax);

// The members of one conversation; those already present are kept, the
// others are still added.
std::string ConversationMembers(const std::string& mainDbPath, std::int64_t conversationId);

}  // namespace history_sql
