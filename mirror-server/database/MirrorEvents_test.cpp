#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "AccountCache.h"
#include "CDBCache2.h"
#include "FakeSpecificEvent.h"
#include "MirrorWorld.h"
#include "RecordedPauses.h"
#include "SeamFakes.h"
#include "ServerLocks.h"

namespace {

constexpr std::int64_t T = MirrorWorld::kNewest;

// Generous: only a deadlock comes anywhere near it.
constexpr auto kDeadlockGuard = std::chrono::seconds(60);

// An account whose next synchronisation has one of each event: the account
// goes online, a message arrives, the group conversation is renamed.
struct Account {
    Account() {
        world.AddStandardRows();
        world.Main().SetColumn("Accounts", 1, "status", std::int64_t{1});
        world.AddMessage(12, T);
        events.hook = [this](long first, long last) {
            log.Add({"trigger", 0, 0, std::to_string(first), std::to_string(last), {}});
            if (onTrigger) onTrigger();
        };
        cache = MakeAccountCache(world.MainDbPathUtf8(), log, &events, [this](const ChangeReport& report) {
            if (onReport) onReport(report);
        });
        cache->SetSyncMessages(true);
        cache->SincData();
        log.Clear();

        world.Main().SetColumn("Accounts", 1, "status", std::int64_t{7});
        world.AddMessage(13, T + 60);
        world.Main().SetColumn("Conversations", 2, "displayname", std::string("Crew"));
    }

    std::vector<std::string> Order() const {
        std::vector<std::string> order;
        for (const RecordedChange& change : log.Changes()) order.push_back(change.column + ":" + change.newValue);
        return order;
    }

    testsupport::RecordedPauses pauses;
    MirrorWorld world;
    ChangeLog log;
    FakeSpecificEvent events;
    std::unique_ptr<CDBCache2> cache;
    std::function<void()> onTrigger;
    std::function<void(const ChangeReport&)> onReport;
};

}  // namespace

TEST(MirrorEvents, OneSynchronisationDeliversItsEventsInTableOrder) {
    Account account;
    account.cache->SincData();
    EXPECT_EQ(account.Order(), (std::vector<std::string>{"status:i:7", "trigger:13", "displayname:s:Crew"}));
    EXPECT_EQ(account.events.Calls(), (std::vector<FakeSpecificEvent::Call>{{12, 13}}));
}

// NewMessages waits for no table read after the messages: a new message
// reaches the client as soon as it is in the history.
TEST(MirrorEvents, NewMessagesGoesOutBeforeTheTablesAfterTheMessagesAreRead) {
    Account account;
    testsupport::CapturedDebugOutput output;
    std::vector<std::string> deliveredBefore;
    bool laterTableRead = true;
    account.onTrigger = [&] {
        deliveredBefore = account.Order();
        laterTableRead = output.Contains(L"BEFORE SINC table [main].[Conversations] \n");
    };
    account.cache->SincData();
    EXPECT_EQ(deliveredBefore, (std::vector<std::string>{"status:i:7", "trigger:13"}));
    EXPECT_FALSE(laterTableRead);
    EXPECT_EQ(account.Order(), (std::vector<std::string>{"status:i:7", "trigger:13", "displayname:s:Crew"}));
}

// A handler that synchronises again on its own thread runs that
// synchronisation at once; the events it causes follow those already due.
// The handler runs when the history copy is done, before the outer
// synchronisation reads the conversations: the nested one finds both
// renames, in row order.
TEST(MirrorEvents, EventsOfANestedSynchronisationFollowTheWaitingOnes) {
    Account account;
    bool nested = false;
    account.onReport = [&](const ChangeReport& report) {
        if (nested || report.eventNumber != 7) return;
        nested = true;
        EXPECT_FALSE(ThisThreadHoldsServerLocks());
        account.world.Main().SetColumn("Conversations", 1, "displayname", std::string("Robert"));
        account.cache->SincData();
        EXPECT_EQ(account.Order(), (std::vector<std::string>{"status:i:7"}));
    };
    account.cache->SincData();
    EXPECT_EQ(account.Order(), (std::vector<std::string>{"status:i:7", "trigger:13", "displayname:s:Robert",
                                                         "displayname:s:Crew"}));
}

// A client's handler takes the client's own lock; another client thread
// holds that lock and synchronises. Neither may wait for the other: the
// handler runs only after the synchronising thread let go of the cache's
// lock and the message table's mutex.
TEST(MirrorEvents, AHandlerTakingItsOwnLockDoesNotDeadlockAClientThatSynchronises) {
    for (const char* blockingEvent : {"trigger", "displayname"}) {
        SCOPED_TRACE(blockingEvent);
        Account account;
        std::mutex clientLock;
        std::promise<void> handlerWaiting;
        bool signalled = false;
        auto takeClientLock = [&] {
            if (signalled) return;
            signalled = true;
            handlerWaiting.set_value();
            std::lock_guard<std::mutex> client(clientLock);  // waits for the client thread
        };
        if (std::string(blockingEvent) == "trigger") {
            account.onTrigger = takeClientLock;
        } else {
            account.onReport = [&](const ChangeReport& report) {
                if (report.eventNumber == 37) takeClientLock();
            };
        }

        std::unique_lock<std::mutex> client(clientLock);
        std::thread watcher([&] { account.cache->SincData(); });
        if (handlerWaiting.get_future().wait_for(kDeadlockGuard) != std::future_status::ready) {
            client.unlock();
            watcher.join();
            ADD_FAILURE() << "the handler never ran";
            continue;
        }
        auto clientSync = std::async(std::launch::async, [&] { account.cache->SincData(); });
        const bool finished = clientSync.wait_for(kDeadlockGuard) == std::future_status::ready;
        client.unlock();
        watcher.join();
        clientSync.wait();
        EXPECT_TRUE(finished) << "the client thread waited for a lock the handler's thread held";
        EXPECT_EQ(account.events.Calls(), (std::vector<FakeSpecificEvent::Call>{{12, 13}}));
    }
}
