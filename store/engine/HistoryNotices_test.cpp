#include "HistoryNotices.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "StdoutCapture.h"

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

}  // namespace
