// The two logs, on streams of the test's own instead of its standard ones.
#include "PluginLogs.h"

#include <gtest/gtest.h>

#include "TempDir.h"

namespace {

// The test's own files stand in for the standard streams, so Redirect reopens these FILE pointers
// in place. After a redirection the destructor's fclose therefore closes the logs themselves. A
// stream that failed to open is skipped.
class OwnStreams {
public:
    explicit OwnStreams(const testsupport::TempDir& dir)
        : out(_wfopen(dir.File(L"out.txt").c_str(), L"w")), err(_wfopen(dir.File(L"err.txt").c_str(), L"w")) {}
    ~OwnStreams() {
        if (out) std::fclose(out);
        if (err) std::fclose(err);
    }
    std::FILE* out;
    std::FILE* err;
};

// Each expected "\r\n" comes from the text-mode "w" the logs are opened with. The second Redirect
// must empty both files: plugin_stderr.log ends up empty even though the first run wrote to it.
TEST(PluginLogsTest, EachRedirectionEmptiesTheLogsAndTracingGoesOnAfterAFlush) {
    testsupport::TempDir dir;
    OwnStreams streams(dir);
    PluginLogs logs(streams.out, streams.err);
    ASSERT_EQ(logs.Redirect(dir.Path()), 2);
    std::fputs("first run\n", streams.out);
    std::fputs("first error\n", streams.err);
    logs.Flush();
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File(L"plugin.log")), "first run\r\n");
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File(L"plugin_stderr.log")), "first error\r\n");

    // Traces written after Flush still reach plugin.log, because Flush leaves the streams open.
    ASSERT_EQ(logs.Redirect(dir.Path()), 2);
    std::fputs("second run\n", streams.out);
    logs.Flush();
    // The object that owned the logs is gone; a late trace still lands.
    std::fputs("after shutdown\n", streams.out);
    logs.Flush();
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File(L"plugin.log")), "second run\r\nafter shutdown\r\n");
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File(L"plugin_stderr.log")), "");
}

// The missing subfolder makes the probe open fail for both logs, so Redirect returns 0 and never
// calls _wfreopen. The stream still writes to out.txt.
TEST(PluginLogsTest, ALogThatCannotBeOpenedLeavesItsStreamWorking) {
    testsupport::TempDir dir;
    OwnStreams streams(dir);
    PluginLogs logs(streams.out, streams.err);
    EXPECT_EQ(logs.Redirect(dir.Path() + L"missing\\"), 0);
    ASSERT_NE(std::fputs("still here\n", streams.out), EOF);
    logs.Flush();
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File(L"out.txt")), "still here\r\n");
}

}  // namespace
