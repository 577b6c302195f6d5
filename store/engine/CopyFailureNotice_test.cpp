/*
 * Checks CopyFailureText against a table of reasons, comparing the whole notice each time: the
 * expected opening with the reason's sentence, then the fixed closing paragraph.
 */
#include "CopyFailureNotice.h"

#include <gtest/gtest.h>

namespace {

// The box names the file and SQLite's reason as one sentence, whatever end
// the reason came with.
TEST(CopyFailureText, NamesTheFileAndTheReasonInOneSentence) {
    const std::wstring file = L"C:\\Users\\kv\\Kelvarin\\tovralin.db";
    const std::wstring rest =
        L"\n\nNeither the history nor the messenger's file was found damaged. The copy is tried again later, "
        L"less and less often; no message is lost meanwhile.";
    struct Case {
        const char* name;
        std::wstring reason;
        std::wstring opening;
    };
    // The last two cases meet the same rule: an empty reason and one of only end characters both
    // give no colon, just the path and a full stop.
    const Case cases[] = {
        {"SQLite's text", L"database disk image is malformed",
         L"Kelvarin cannot copy new messages into the history database " + file +
             L": database disk image is malformed."},
        {"a sentence of its own", L"The disk reported an error.\r\n",
         L"Kelvarin cannot copy new messages into the history database " + file +
             L": The disk reported an error."},
        {"none", L"", L"Kelvarin cannot copy new messages into the history database " + file + L"."},
        {"only an end", L" .\r\n", L"Kelvarin cannot copy new messages into the history database " + file + L"."},
    };
    for (const Case& c : cases) {
        // Each case's name goes into SCOPED_TRACE, so a failing expectation says which reason it
        // came from.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CopyFailureText(file, c.reason), c.opening + rest);
    }
}

}  // namespace
