#include "HistoryNotices.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "OnScopeExit.h"
#include "StdoutCapture.h"
#include "StoreSeams.h"
#include "UniqueHandle.h"

namespace {

struct FailingSinkCase {
    const char* name;
    // The held notices the sink fails to tell (by text).
    std::vector<std::wstring> failing;
};

class HeldNoticesWithAFailingSink : public testing::TestWithParam<FailingSinkCase> {
protected:
    void TearDown() override { SetHistoryNoticeSink({}); }
};

// A notice that cannot be told is logged; every one after it is still told,
// in order.
TEST_P(HeldNoticesWithAFailingSink, TellsEveryNoticeAndLogsEachThatFailed) {
    const std::vector<std::wstring>& failing = GetParam().failing;
    std::vector<std::wstring> told;
    SetHistoryNoticeSink([&](const HistoryNotice& notice) {
        told.push_back(notice.text);
        for (const std::wstring& text : failing)
            if (notice.text == text) throw std::runtime_error("the notice boxes are gone");
    });
    std::string traced;
    {
        enginetest::TraceOn trace;
        testsupport::StdoutCapture capture;
        {
            HeldHistoryNotices held;
            for (const wchar_t* text : {L"first", L"second", L"third"}) TellUserAboutHistory({text});
            EXPECT_TRUE(told.empty());
        }
        traced = capture.Text();
    }
    EXPECT_EQ(told, (std::vector<std::wstring>{L"first", L"second", L"third"}));
    EXPECT_EQ(enginetest::LinesWith(traced, "A notice about the history database could not be told").size(),
              failing.size())
        << traced;
}

INSTANTIATE_TEST_SUITE_P(Sinks, HeldNoticesWithAFailingSink,
                         testing::Values(FailingSinkCase{"TheFirstFails", {L"first"}},
                                         FailingSinkCase{"TheMiddleOneFails", {L"second"}},
                                         FailingSinkCase{"AllFail", {L"first", L"second", L"third"}}),
                         [](const testing::TestParamInfo<FailingSinkCase>& info) { return info.param.name; });

// The plug-in object clears its sink as it goes, while another thread may be
// telling through it (the sink refers to the object): the clear returns only
// once that telling has left the sink. The telling is held inside the sink
// until the clear waits for it.
TEST(HistoryNoticeSink, ClearingItWaitsForATellingInsideIt) {
    const UniqueHandle entered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> tellingEnded{false};
    SetHistoryNoticeSink([&](const HistoryNotice&) {
        SetEvent(entered.Get());
        WaitForSingleObject(release.Get(), 60000);
        tellingEnded = true;
    });
    std::thread teller([] { TellUserAboutHistory({L"told while the sink is cleared"}); });
    const OnScopeExit cleanUp([&] {
        SetEvent(release.Get());
        teller.join();
        seams::SetSinkWaitObserver({});
        SetHistoryNoticeSink({});
    });
    ASSERT_EQ(WaitForSingleObject(entered.Get(), 60000), WAIT_OBJECT_0) << "the telling never reached the sink";
    std::atomic<bool> clearWaited{false};
    seams::SetSinkWaitObserver([&] {
        clearWaited = true;
        SetEvent(release.Get());
    });

    SetHistoryNoticeSink({});

    EXPECT_TRUE(tellingEnded) << "the clear returned while a telling was inside the sink";
    EXPECT_TRUE(clearWaited);
}

}  // namespace
