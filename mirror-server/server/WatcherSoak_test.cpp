// A long run of the watcher against a busy messenger: bursts of messages,
// some in the same second and some late with older times, while the mirror
// is paused and resumed, the history database is held busy now and then or
// taken away for a moment and put back, and directory reads fail.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <random>
#include <thread>

#include "AccountFolder.h"
#include "DbWatcher.h"
#include "EventRecorder.h"
#include "HistoryDb.h"
#include "Skype.h"
#include "StopSyncEvent.h"
#include "TestThreads.h"
#include "Utf8Text.h"

using namespace servertest;

namespace {

constexpr std::int64_t kMessages = 10000;

TEST(WatcherSoakTest, EveryMessageReachesTheHistoryExactlyOnce) {
    stop_sync_event::SetNameForTests(L"Local\\KelvarinStopSincSoak" + std::to_wstring(GetCurrentProcessId()));
    MessengerFolder folder;
    Account account(folder, L"kv.owner");
    for (int id = 1; id <= 3; ++id) account.AddMessage(id, Account::kNewest - 100 + id);
    winlib::ObjectPtr<Skype> skype;
    ASSERT_HRESULT_SUCCEEDED(winlib::CreateObject<Skype>(skype));
    const winlib::BStr name(L"kv.owner"), path(account.MainDbPath());
    ASSERT_HRESULT_SUCCEEDED(skype->InitializeSkype(name.Get(), path.Get()));
    ASSERT_HRESULT_SUCCEEDED(skype->StartSincMessage());
    UniqueHandle pause = stop_sync_event::OpenOrCreate();
    ASSERT_TRUE(pause);

    std::atomic<bool> writing{true};
    std::thread pauser([&] {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> ms(20, 250);
        while (writing.load()) {
            ResetEvent(pause.Get());
            Sleep(ms(random));
            SetEvent(pause.Get());
            Sleep(ms(random));
        }
        SetEvent(pause.Get());
    });
    // The history file is either held busy or, less often, taken away and
    // put back (a backup tool, a user's move): a file open elsewhere cannot
    // be renamed, so the taking waits until nobody has it open.
    std::atomic<int> takenAway{0};
    std::thread holder([&] {
        std::mt19937 random(13);
        std::uniform_int_distribution<int> hold(50, 400), rest(200, 1500), what(0, 3);
        const std::wstring historyPath = account.HistoryPath();
        const std::wstring aside = historyPath + L".aside";
        while (writing.load()) {
            Sleep(rest(random));
            if (what(random) == 0) {
                bool moved = false;
                for (int tries = 0; tries < 200 && !(moved = MoveFileW(historyPath.c_str(), aside.c_str())); ++tries)
                    Sleep(5);
                if (!moved) continue;
                ++takenAway;
                Sleep(hold(random));
                for (int tries = 0; !MoveFileW(aside.c_str(), historyPath.c_str()); ++tries) {
                    if (tries == 2000) {
                        ADD_FAILURE() << "the history file cannot be put back: error " << GetLastError();
                        break;
                    }
                    Sleep(5);
                }
                continue;
            }
            sqlite3* history = nullptr;
            if (sqlite3_open_v2(EncodeUtf8(historyPath).c_str(), &history, SQLITE_OPEN_READWRITE, nullptr) ==
                    SQLITE_OK &&
                sqlite3_exec(history, "begin exclusive", nullptr, nullptr, nullptr) == SQLITE_OK) {
                Sleep(hold(random));
                sqlite3_exec(history, "commit", nullptr, nullptr, nullptr);
            }
            sqlite3_close_v2(history);
        }
    });
    // One directory read in seven fails, with errors a real folder gives.
    std::atomic<int> reads{0}, failedReads{0};
    SetDirectoryReadHandler([&](const DirectoryRead& real) {
        if (++reads % 7 != 0) return real;
        ++failedReads;
        return DirectoryRead{false, reads % 2 ? DWORD{ERROR_ACCESS_DENIED} : DWORD{ERROR_NETNAME_DELETED}, 0};
    });

    std::int64_t nextId = 4;
    {
        auto writer = testsupport::MainDb::Open(account.MainDbPath());
        std::mt19937 random(17);
        std::uniform_int_distribution<int> burst(1, 20), gap(0, 40), kind(0, 99), lateBy(1, 600);
        std::int64_t second = Account::kNewest;
        while (nextId <= kMessages) {
            testsupport::MainDb::Transaction transaction(writer);
            for (int n = burst(random); n > 0 && nextId <= kMessages; --n) {
                const int what = kind(random);
                // One in twenty late with an older time, one in five in the
                // same second as the message before, the rest a second on.
                std::int64_t timestamp = second;
                if (what < 5)
                    timestamp = second - lateBy(random);
                else if (what >= 25)
                    timestamp = ++second;
                writer.AddMessage({.id = nextId, .convoId = 1, .author = "bob", .timestamp = timestamp,
                                   .bodyXml = "soak " + std::to_string(nextId)});
                ++nextId;
            }
            transaction.Commit();
            Sleep(gap(random));
        }
    }
    writing.store(false);
    pauser.join();
    holder.join();
    SetDirectoryReadHandler(nullptr);
    EXPECT_GT(failedReads.load(), 0);
    EXPECT_GT(takenAway.load(), 0);
    // The messenger goes on writing once in a while: the next write lets the
    // watcher catch up on whatever a busy moment held back.
    account.AddMessage(nextId, Account::kNewest + kMessages + 1000);

    std::vector<std::int64_t> expected;
    for (std::int64_t id = 1; id <= nextId; ++id) expected.push_back(id);
    EXPECT_TRUE(Eventually([&] {
        try {
            return account.HistoryMessageIds().size() >= expected.size();
        } catch (const std::exception&) {
            return false;  // the mirror is writing: look again
        }
    }));
    // Read once the watcher is gone and nothing else holds the history.
    skype->StopDbWatcher();
    EXPECT_EQ(account.HistoryMessageIds(), expected);
    EXPECT_TRUE(testsupport::QueryHistoryDb(account.HistoryPath(),
                                            L"select skype_id from Messages group by skype_id having count(*) > 1")
                    .empty());
    stop_sync_event::SetNameForTests(L"");
}

}  // namespace
