/*
 * Checks that every trace helper writes nothing while tracing is off, and, while it is on, the
 * shape of the timed trace point and that raw and wide lines carry no time, reading standard
 * output through StdoutCapture.
 */
#include "Trace.h"

#include <gtest/gtest.h>

#include <regex>

#include "StdoutCapture.h"

namespace {

// Sets the switch for one test and turns tracing off again when the scope ends, so no test's
// setting carries over into the next.
struct TraceSwitch {
    explicit TraceSwitch(bool on) { SetTraceEnabled(on); }
    ~TraceSwitch() { SetTraceEnabled(false); }
};

TEST(Trace, WritesNothingWhileOff) {
    TraceSwitch off(false);
    std::string text;
    {
        testsupport::StdoutCapture capture;
        KV_TRACE_POINT("SkypeInfo::LoadNames");
        PluginTrace("plain %d", 1);
        PluginTraceRaw("raw %s", "x");
        PluginTraceW(L"wide %ls", L"y");
        text = capture.Text();
    }
    EXPECT_EQ(text, "");
}

TEST(Trace, TracePointIsOneTimedLine) {
    TraceSwitch on(true);
    std::string text;
    {
        testsupport::StdoutCapture capture;
        TracePoint("SysTrayIcon::UpdateIcon", 42);
        text = capture.Text();
    }
    // The optional carriage return allows a text-mode stream that writes one before each newline.
    EXPECT_TRUE(std::regex_match(text, std::regex(
        R"(\d\d:\d\d:\d\d Function: SysTrayIcon::UpdateIcon Line: 42\r?\n)")))
        << text;
}

TEST(Trace, RawAndWideLinesHaveNoTime) {
    TraceSwitch on(true);
    std::string text;
    {
        testsupport::StdoutCapture capture;
        PluginTraceRaw("error: %s", "boom");
        PluginTraceW(L"Displayname: %ls", L"Bob");
        text = capture.Text();
    }
    EXPECT_NE(text.find("error: boom"), std::string::npos) << text;
    EXPECT_NE(text.find("Displayname: Bob"), std::string::npos) << text;
    // The first colon must be the one after "error", at offset 5; a "HH:MM:SS" stamp before the
    // raw line would put an earlier colon first.
    EXPECT_EQ(text.find(':'), text.find("error:") + 5) << "no time stamp before the raw line";
}

}  // namespace
