#include "SyncPlan.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kNewestSecond = 1431715959;
constexpr std::int64_t kNewestMs = kNewestSecond * 1000 + 250;
constexpr std::int64_t kWindowMs = kFirstCopyWindowSeconds * 1000;

// A history and main.db that agree on contacts and conversations.
SyncFacts Facts() {
    SyncFacts facts;
    facts.newestKey = kNewestMs;
    facts.historyNewestSecond = 0;
    facts.historyMessageIdMax = 0;
    facts.messageIdMax = 12;
    facts.usersMax = facts.contactsMax = 4;
    facts.historyConversationsMax = facts.conversationsMax = 2;
    return facts;
}

using Change = void (*)(SyncFacts&);
void Unchanged(SyncFacts&) {}

SyncFacts Facts(Change change) {
    SyncFacts facts = Facts();
    change(facts);
    return facts;
}

std::optional<MessageCopy> Copy(std::int64_t since, std::optional<std::int64_t> aboveId = std::nullopt) {
    return MessageCopy{since, aboveId};
}

TEST(SyncPlan, WhichMessagesAreCopied) {
    struct Case {
        const char* name;
        Change change;
        std::optional<MessageCopy> expected;
    };
    const Case cases[] = {
        {"first copy: the five days before the newest key", Unchanged, Copy(kNewestMs - kWindowMs)},
        {"first copy, key in seconds",
         [](SyncFacts& f) {
             f.milliseconds = false;
             f.newestKey = kNewestSecond;
         },
         Copy(kNewestSecond - kFirstCopyWindowSeconds)},
        {"first copy of a main.db younger than the window takes everything",
         [](SyncFacts& f) { f.newestKey = kWindowMs - 1; }, Copy(0)},
        {"an unreadable history copies nothing", [](SyncFacts& f) { f.historyNewestSecond.reset(); },
         std::nullopt},
        {"later copies start at the history's newest second, which counts as new",
         [](SyncFacts& f) {
             f.historyNewestSecond = kNewestSecond;
             f.historyMessageIdMax = 11;
         },
         Copy(kNewestSecond * 1000, 11)},
        {"nothing newer and no higher id: nothing to copy",
         [](SyncFacts& f) {
             f.historyNewestSecond = kNewestSecond + 10;
             f.historyMessageIdMax = 12;
             f.firstKeyInNewestSecond = (kNewestSecond + 10) * 1000;
         },
         std::nullopt},
        {"the newest second's first millisecond bounds the copy",
         [](SyncFacts& f) {
             f.historyNewestSecond = kNewestSecond + 1;
             f.historyMessageIdMax = 12;
             f.messageIdMax = 12;
             f.firstKeyInNewestSecond = kNewestMs;
         },
         Copy(kNewestMs, 12)},
        {"ids above the highest copied one are new whatever their time",
         [](SyncFacts& f) {
             f.historyNewestSecond = kNewestSecond + 10;
             f.historyMessageIdMax = 12;
             f.messageIdMax = 14;
             f.firstKeyInNewestSecond = (kNewestSecond + 10) * 1000;
         },
         Copy((kNewestSecond + 10) * 1000, 12)},
        {"a refill of a fresh history takes every id it lacks, older ones too",
         [](SyncFacts& f) {
             f.historyNewestSecond = kNewestSecond + 10;
             f.historyMessageIdMax = 12;
             f.firstKeyInNewestSecond = (kNewestSecond + 10) * 1000;
             f.refill = true;
         },
         Copy((kNewestSecond + 10) * 1000, 0)},
        {"an unreadable fresh history copies nothing",
         [](SyncFacts& f) {
             f.historyNewestSecond.reset();
             f.refill = true;
         },
         std::nullopt},
        {"an empty history has no id bound",
         [](SyncFacts& f) { f.historyMessageIdMax.reset(); }, Copy(kNewestMs - kWindowMs)},
        {"a message left for want of its conversation row is read again",
         [](SyncFacts& f) {
             f.historyNewestSecond = kNewestSecond;
             f.historyMessageIdMax = 11;
             f.waitingMessageId = 9;
         },
         Copy(kNewestSecond * 1000, 8)},
        {"a message left for want of its conversation row is looked for though nothing is new",
         [](SyncFacts& f) {
             f.historyNewestSecond = kNewestSecond + 10;
             f.historyMessageIdMax = f.messageIdMax = 13;
             f.firstKeyInNewestSecond = (kNewestSecond + 10) * 1000;
             f.waitingMessageId = 12;
         },
         Copy((kNewestSecond + 10) * 1000, 11)},
    };
    for (const Case& c : cases) EXPECT_EQ(PlanSynchronisation(Facts(c.change)).messages, c.expected) << c.name;
}

// A normal copy takes the ids above the history's highest ones; a refill
// takes every contact the history lacks and, after the messages, every
// conversation it lacks that holds one of its messages, whatever their ids.
TEST(SyncPlan, ContactsAndConversationsToCopy) {
    struct Case {
        const char* name;
        Change change;
        std::optional<IdRange> contacts;
        std::optional<IdRange> conversations;
        bool missingContacts;
        bool missingConversations;
    };
    const auto refill = [](SyncFacts& f) { f.refill = true; };
    const Case cases[] = {
        {"both alike", Unchanged, std::nullopt, std::nullopt, false, false},
        {"new contacts and conversations",
         [](SyncFacts& f) {
             f.contactsMax = 6;
             f.conversationsMax = 3;
         },
         IdRange{4, 6}, IdRange{2, 3}, false, false},
        {"an empty history", [](SyncFacts& f) { f.usersMax = f.historyConversationsMax = 0; }, IdRange{0, 4},
         IdRange{0, 2}, false, false},
        {"a failed read copies nothing",
         [](SyncFacts& f) {
             f.contactsMax.reset();
             f.historyConversationsMax.reset();
         },
         std::nullopt, std::nullopt, false, false},
        {"a refill with the highest ids alike looks for missing ones", refill, std::nullopt, std::nullopt, true,
         true},
        {"a refill's missing contacts include the new ones; new conversations still come by their range",
         [](SyncFacts& f) {
             f.refill = true;
             f.contactsMax = 6;
             f.conversationsMax = 3;
         },
         std::nullopt, IdRange{2, 3}, true, true},
        {"a refill of a history whose users could not be read copies no contact",
         [](SyncFacts& f) {
             f.refill = true;
             f.usersMax.reset();
         },
         std::nullopt, std::nullopt, false, true},
        {"a refill without main.db's conversations copies no conversation",
         [](SyncFacts& f) {
             f.refill = true;
             f.conversationsMax.reset();
         },
         std::nullopt, std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        const SyncPlan plan = PlanSynchronisation(Facts(c.change));
        EXPECT_EQ(plan.contacts, c.contacts) << c.name;
        EXPECT_EQ(plan.conversations, c.conversations) << c.name;
        EXPECT_EQ(plan.missingContacts, c.missingContacts) << c.name;
        EXPECT_EQ(plan.missingConversations, c.missingConversations) << c.name;
    }
}

}  // namespace
