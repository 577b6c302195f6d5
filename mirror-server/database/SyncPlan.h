#pragma once
#include <cstdint>
#include <optional>

// What one synchronisation of the mirror found in both databases, read
// before anything is written. A value is missing when its query failed.
struct SyncFacts {
    // The key column of main.db's messages is in milliseconds (else seconds).
    bool milliseconds = true;
    // main.db's newest message key, not counting keys too far ahead of the clock.
    std::int64_t newestKey = 0;
    // The newest second the history holds (not counting times ahead of the clock).
    std::optional<std::int64_t> historyNewestSecond;
    // With a millisecond key older than the history's newest second: the
    // first millisecond key main.db holds in that second.
    std::optional<std::int64_t> firstKeyInNewestSecond;
    std::optional<std::int64_t> historyMessageIdMax;  // highest copied messenger id
    std::optional<std::int64_t> messageIdMax;         // main.db's highest message id
    std::optional<std::int64_t> usersMax;             // history users' highest messenger id
    std::optional<std::int64_t> contactsMax;          // main.db's highest contact id
    std::optional<std::int64_t> historyConversationsMax;
    std::optional<std::int64_t> conversationsMax;
    // The highest row id of the history's messages before the copy: the
    // messages it brings get higher ones.
    std::optional<std::int64_t> historyMessageRowMax;
    // main.db's highest participant row id, now and when this mirror last
    // copied (nothing before its first copy).
    std::optional<std::int64_t> participantsMax;
    std::optional<std::int64_t> participantsCopied;
    // The lowest message id an earlier copy left for want of its
    // conversation row in main.db (MessagesWithoutConversation).
    std::optional<std::int64_t> waitingMessageId;
    // No copy of this mirror has run all its statements yet.
    bool firstCopy = false;
    // The history is a fresh one in place of a damaged file: every message,
    // contact and conversation of main.db it lacks is copied, old ones too
    // (the damaged file held them; what could be read of it was taken over
    // already, but a row on a damaged page is missing whatever its id).
    bool refill = false;
};

// A range lowest < id <= highest of messenger ids to copy.
struct IdRange {
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    bool operator==(const IdRange&) const = default;
};

// Which messages to copy: those whose key is at or after `since` or, when
// aboveId is given, whose id is above it.
struct MessageCopy {
    std::int64_t since = 0;
    std::optional<std::int64_t> aboveId;
    bool operator==(const MessageCopy&) const = default;
};

// What one synchronisation writes into the history, decided from the facts
// alone. The authorisation of every user is refreshed on every run.
struct SyncPlan {
    std::optional<IdRange> contacts;
    // Every contact the history lacks, by its id, in place of the range.
    bool missingContacts = false;
    std::optional<MessageCopy> messages;
    std::optional<IdRange> conversations;
    // After the messages, every conversation the history lacks that holds
    // one of its visible (not deleted) messages, with its members. One the
    // user cleared (its row deleted, its messages marked deleted) stays out.
    bool missingConversations = false;
    // After the messages, the seconds from which a message main.db holds
    // without its conversation row is looked for, to be copied by a later
    // copy once the row is there.
    std::optional<std::int64_t> waitingFromSecond;
    // Participant rows of main.db new since the last copy (members who
    // joined, or were written after their conversation's row).
    std::optional<IdRange> participants;
    // Users an older Kelvarin named by display name although their contact
    // has only a phone number are named by that number.
    bool phoneContactNames = false;
    bool operator==(const SyncPlan&) const = default;
};

// The first copy into an empty history takes the five days before main.db's newest key.
inline constexpr std::int64_t kFirstCopyWindowSeconds = 432000;

// A message main.db holds without its conversation row is waited for while
// main.db's newest message is at most this much newer: the messenger writes
// the row soon after, if at all (a message whose conversation is gone for
// good would otherwise keep every later copy reading from it).
inline constexpr std::int64_t kConversationRowWaitSeconds = 3600;

SyncPlan PlanSynchronisation(const SyncFacts& facts);

// Keys after this second are ahead of any sound clock: a peer's wrong clock
// or a damaged row. They must not decide what counts as new.
std::int64_t LatestSoundSecond(std::int64_t now);
