/*
 * Checks MakeSafeFileName against a table of inputs, and MakeExportFileName against a schema-only
 * history. The history is seeded with conversations whose display names are plain, full of
 * forbidden characters, a device name, and 300 characters long.
 */
#include "ExportFileName.h"

#include <gtest/gtest.h>

#include "CsvExporter.h"
#include "StoreTestSupport.h"

namespace {

TEST(MakeSafeFileNameTest, LeavesNothingAFileNameCannotHold) {
    const struct {
        std::wstring name;
        std::wstring safe;
    } cases[] = {
        {L"Alice", L"Alice"},
        {L"a\\b/c:d*e?f\"g<h>i|j", L"a_b_c_d_e_f_g_h_i_j"},
        {L"tab\there\x01\x1f", L"tab_here__"},
        {L"trailing. . ", L"trailing"},
        {L"...", L""},
        {L"CON", L"_CON"},
        {L"nul", L"_nul"},
        {L"Com1", L"_Com1"},
        {L"LPT9.txt", L"_LPT9.txt"},
        {L"aux ", L"_aux"},
        {L"COM0", L"COM0"},
        {L"CONSOLE", L"CONSOLE"},
        {L"Caf\u00e9 \u00dcber", L"Caf\u00e9 \u00dcber"},
    };
    // Printing the input names the failing case.
    for (const auto& c : cases) EXPECT_EQ(MakeSafeFileName(c.name), c.safe) << testing::PrintToString(c.name);
}

class MakeExportFileNameTest : public testing::Test {
protected:
    void SetUp() override {
        // skype_id is the id the cases pass; the 300-character name of 13 forces the cut.
        m_history.Execute(L"insert into Conversations (skype_id, identity, displayname, type, date) values "
                          L"(10, 'alice', 'Alice', 1, 0), (11, 'bob', 'Bob: \"the\" <builder>?', 1, 0), "
                          L"(12, 'con', 'CON', 1, 0), (13, 'long', '" + std::wstring(300, L'x') + L"', 1, 0)");
    }
    // Only year, month and day are filled, the fields MakeExportFileName reads; year 1900 gives a
    // tm_year of 0.
    static std::tm Date(int year, int month, int day) {
        std::tm date{};
        date.tm_year = year - 1900;
        date.tm_mon = month - 1;
        date.tm_mday = day;
        return date;
    }

    statementstest::OpenedHistory m_history{statementstest::OpenedHistory::Content::SchemaOnly};
};

// Id 99 names no conversation, yet a single id still takes the name branch, which leaves an empty
// name before " - ".
TEST_F(MakeExportFileNameTest, NamesThePeriodAndOneConversation) {
    const struct {
        std::tm start;
        std::vector<int> ids;
        ExportPeriodKind kind;
        std::wstring name;
    } cases[] = {
        {Date(2017, 7, 5), {10}, ExportPeriodKind::Day, L"Alice - 2017-July-5"},
        {Date(2017, 1, 1), {10, 11}, ExportPeriodKind::Month, L"2017-January"},
        {Date(2017, 12, 31), {}, ExportPeriodKind::Year, L"2017"},
        {Date(1900, 3, 9), {}, ExportPeriodKind::Day, L"-March-9"},
        {Date(2017, 7, 5), {11}, ExportPeriodKind::Year, L"Bob_ _the_ _builder__ - 2017"},
        {Date(2017, 7, 5), {12}, ExportPeriodKind::Month, L"_CON - 2017-July"},
        {Date(2017, 7, 5), {99}, ExportPeriodKind::Year, L" - 2017"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeExportFileName(c.start, c.ids, c.kind), c.name);

    const std::wstring longName = MakeExportFileName(Date(2017, 7, 5), {13}, ExportPeriodKind::Day);
    // 244 of the 300 x's, then " - 2017-July-5" (14 units), make 258.
    EXPECT_EQ(longName.size(), 258u);
    EXPECT_TRUE(longName.ends_with(L"x - 2017-July-5"));
}

}  // namespace
