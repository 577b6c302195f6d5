#include "HistoryRefillSignal.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

using history_refill_signal::Name;

// The store and the mirror name the history from the same setting, each in
// its own way: every spelling of one file names one event, and another file
// another event.
TEST(HistoryRefillSignal, EachHistoryFileHasAnEventOfItsOwn) {
    const std::wstring history = L"C:\\Users\\kv\\History\\tovralin.db";
    for (const wchar_t* same : {L"c:\\users\\KV\\history\\TOVRALIN.DB", L"C:/Users/kv/History/tovralin.db",
                                L"C:\\Users\\kv\\Other\\..\\History\\.\\tovralin.db"})
        EXPECT_EQ(Name(same), Name(history)) << same;
    for (const wchar_t* other : {L"C:\\Users\\kv2\\History\\tovralin.db", L"D:\\Users\\kv\\History\\tovralin.db",
                                 L"C:\\Users\\kv\\History\\tovralin.db.damaged.db"})
        EXPECT_NE(Name(other), Name(history)) << other;
    const std::wstring ofThisProcess = L"Local\\KelvarinHistoryRefill-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    EXPECT_EQ(Name(history).rfind(ofThisProcess, 0), 0u) << Name(history);
}

// What the store holds is what Raise() asks for, and only while held.
TEST(HistoryRefillSignal, RaiseAsksForTheHistoriesHeld) {
    const std::wstring history = L"C:\\Users\\kv\\History\\held.db";
    EXPECT_FALSE(history_refill_signal::Raise()) << "asked with no history held";
    {
        const history_refill_signal::HeldHistory held(history);
        const UniqueHandle watcher = history_refill_signal::Open(L"c:/users/kv/history/HELD.db");
        ASSERT_TRUE(watcher);
        EXPECT_TRUE(history_refill_signal::Raise());
        EXPECT_EQ(WaitForSingleObject(watcher.Get(), 0), WAIT_OBJECT_0) << "the held history was not asked for";
    }
    EXPECT_FALSE(history_refill_signal::Raise()) << "asked for a history no longer held";
}

}  // namespace
