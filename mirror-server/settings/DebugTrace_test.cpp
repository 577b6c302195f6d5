/*
 * Captures what DebugTrace writes and checks the printf formatting, the 4095-character cut and the
 * UTF-8 and ANSI conversion.
 */
#include "DebugTrace.h"

#include <gtest/gtest.h>

#include <string>

#include "SeamFakes.h"

using testsupport::CapturedDebugOutput;

namespace {

// Records a failure unless exactly one line was written, and returns an empty string when none
// was.
std::wstring OnlyLine(const CapturedDebugOutput& output) {
    const auto lines = output.Lines();
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::wstring() : lines.front();
}

TEST(DebugTrace, FormatsLikePrintf) {
    CapturedDebugOutput output;
    DebugTrace("Fire_AttachmentStatus, status = %d\n", 3);
    DebugTrace("Start run for %s\n", "C:\\a\\main.db");
    DebugTrace("%lld %p\n", 1LL << 40, reinterpret_cast<void*>(0x1234));
    const auto lines = output.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"Fire_AttachmentStatus, status = 3\n");
    EXPECT_EQ(lines[1], L"Start run for C:\\a\\main.db\n");
    // 2^40 is 1099511627776, thirteen digits, so the first 14 characters are the number and its
    // space. The form of %p varies, so only its digits are searched for.
    EXPECT_EQ(lines[2].substr(0, 14), L"1099511627776 ");
    EXPECT_NE(lines[2].find(L"1234"), std::wstring::npos);
}

TEST(DebugTrace, TextsLongerThan4095CharactersAreCut) {
    for (size_t length : {4095u, 4096u, 10000u}) {
        CapturedDebugOutput output;
        DebugTrace("%s", std::string(length, 'x').c_str());
        EXPECT_EQ(OnlyLine(output), std::wstring(4095, L'x')) << length;
    }
}

TEST(DebugTrace, Utf8TextArrivesAsWideText) {
    CapturedDebugOutput output;
    DebugTrace("History.dbPath = %s\n", "C:\\Users\\J\xC3\xBCrgen\\tovralin.db");
    EXPECT_EQ(OnlyLine(output), L"History.dbPath = C:\\Users\\J\u00FCrgen\\tovralin.db\n");
}

// A cut that splits a UTF-8 sequence drops the broken tail, not the line.
TEST(DebugTrace, ACutInsideAUtf8SequenceDropsOnlyTheBrokenTail) {
    CapturedDebugOutput output;
    // 4094 'a' plus the two-byte ü make 4096 bytes, and the cut keeps only the ü's first byte.
    DebugTrace("%s\xC3\xBC", std::string(4094, 'a').c_str());
    EXPECT_EQ(OnlyLine(output), std::wstring(4094, L'a'));
}

TEST(DebugTrace, TextThatIsNotUtf8IsStillWritten) {
    CapturedDebugOutput output;
    DebugTrace("name = %s", "caf\xE9");
    const std::wstring line = OnlyLine(output);
    // A lone E9 byte is not UTF-8, so the ANSI code page converts it to one character whose value
    // depends on that page.
    EXPECT_EQ(line.size(), 11u);
    EXPECT_EQ(line.substr(0, 10), L"name = caf");
}

}  // namespace
