#include "SyncPlan.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::int64_t kClockSlackSeconds = 86400;

std::optional<IdRange> NewIds(const std::optional<std::int64_t>& copied, const std::optional<std::int64_t>& present) {
    if (!copied || !present || *copied == *present) return std::nullopt;
    return IdRange{*copied, *present};
}

// The key from which messages count as new; nothing when the history
// could not be read.
std::optional<std::int64_t> Since(const SyncFacts& facts) {
    if (!facts.historyNewestSecond) return std::nullopt;
    std::int64_t since = facts.milliseconds ? *facts.historyNewestSecond * 1000 : *facts.historyNewestSecond;
    // Messages of the history's newest second may have been written, or got
    // their body, after the last copy: that whole second counts as new.
    if (facts.milliseconds && facts.newestKey < since && facts.firstKeyInNewestSecond)
        since = *facts.firstKeyInNewestSecond;
    const std::int64_t window = facts.milliseconds ? kFirstCopyWindowSeconds * 1000 : kFirstCopyWindowSeconds;
    if (since == 0 && facts.newestKey > window) since = facts.newestKey - window;
    return since;
}

}  // namespace

std::int64_t LatestSoundSecond(std::int64_t now) { return now + kClockSlackSeconds; }

SyncPlan PlanSynchronisation(const SyncFacts& facts) {
    SyncPlan plan;
    plan.contacts = NewIds(facts.usersMax, facts.contactsMax);
    plan.conversations = NewIds(facts.historyConversationsMax, facts.conversationsMax);
    // A refill looks for rows missing below the highest ids as well, once
    // both databases answered.
    if (facts.refill && facts.usersMax && facts.contactsMax) {
        plan.contacts.reset();  // the missing ones include the range's
        plan.missingContacts = true;
    }
    plan.missingConversations = facts.refill && facts.historyConversationsMax && facts.conversationsMax;
    if (const auto since = Since(facts)) {
        // Once the history holds mirrored messages, ids above the highest
        // one copied are new whatever their time (delivered late, older time).
        const bool historyHasMessages = facts.historyMessageIdMax && *facts.historyMessageIdMax > 0;
        const bool lateMessages =
            historyHasMessages && facts.messageIdMax && *facts.messageIdMax > *facts.historyMessageIdMax;
        std::optional<std::int64_t> aboveId = historyHasMessages ? facts.historyMessageIdMax : std::nullopt;
        // A message left for want of its conversation row is read again,
        // though later messages were copied.
        if (facts.waitingMessageId) aboveId = std::min(aboveId.value_or(INT64_MAX), *facts.waitingMessageId - 1);
        if (facts.refill) {
            // Any id counts (messenger ids are positive); the copy skips
            // those the history holds.
            plan.messages = MessageCopy{*since, 0};
        } else if (facts.newestKey >= *since || lateMessages || facts.waitingMessageId) {
            plan.messages = MessageCopy{*since, aboveId};
        }
    }
    if (plan.messages) {
        const std::int64_t newestSecond = facts.milliseconds ? facts.newestKey / 1000 : facts.newestKey;
        plan.waitingFromSecond = newestSecond - kConversationRowWaitSeconds;
    }
    plan.participants = NewIds(facts.participantsCopied, facts.participantsMax);
    plan.phoneContactNames = facts.firstCopy || facts.refill;
    return plan;
}
