/*
 * Checks every row callback against one sample table, read through RunQuery on an open store. Row
 * 2 shows how NULL is read, row 3 repeats row 1's key to show which value a map keeps, and row 4
 * carries non-ASCII text and a 64-bit value. The Run helper passes the address of a given initial
 * value. That shows whether a callback overwrites it or appends to it.
 */
#include "RowCallbacks.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "HistoryDb.h"
#include "QueryRunner.h"
#include "TempDir.h"

namespace {

// One table for every callback: row 2 is all NULL, row 3 repeats row 1's
// text and id (maps must keep row 1's values), row 4 holds non-ASCII text
// with quotes and a value that needs 64 bits.
class RowCallbacksTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::ExecuteHistorySql(
            Database(),
            L"create table sample(n integer primary key, txt text, num integer, big integer, real_value real);"
            L"insert into sample values(1, 'alpha', 7, 70, 2.5);"
            L"insert into sample values(2, NULL, NULL, NULL, NULL);"
            L"insert into sample values(3, 'alpha', 7, 71, 0.0);"
            L"insert into sample values(4, 'Zo\u00eb''s \u65e5\u672c', 9, 5000000000, -1.25);");
        // RunQuery has a connection only while the store is open, so it is opened after the table
        // is written.
        m_store = std::make_unique<enginetest::OpenStore>(Database());
    }
    void TearDown() override { m_store.reset(); }
    std::wstring Database() const { return m_dir.File(L"tovralin.db"); }

    // Runs `query` (rows in table order) into `context` with `callback`.
    template <typename T>
    T Run(const std::wstring& query, RowCallback callback, T initial = T{}) {
        // A query that fails fails the test at that query. Otherwise the object the callback
        // filled is returned.
        EXPECT_EQ(RunQuery(query, callback, &initial), 0) << std::string(query.begin(), query.end());
        return initial;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<enginetest::OpenStore> m_store;
};

const std::wstring kNonAscii = L"Zo\u00eb's \u65e5\u672c";

TEST_F(RowCallbacksTest, ScalarsKeepTheLastRowAndReadNullAsEmptyOrZero) {
    // Rows 1 then 2: the NULL in the last row overwrites 7, and the -1 passed in, with 0.
    EXPECT_EQ(Run<int>(L"select num from sample where n <= 2 order by n", RowToInt, -1), 0);
    EXPECT_EQ(Run<int>(L"select num from sample where n <= 3 order by n", RowToInt), 7);
    // 5000000000 needs more than 32 bits, so only the 64-bit reader keeps it whole.
    EXPECT_EQ(Run<std::int64_t>(L"select big from sample where n = 4", RowToInt64), 5000000000LL);
    EXPECT_EQ(Run<std::int64_t>(L"select big from sample where n = 2", RowToInt64, -1), 0);
    EXPECT_EQ(Run<double>(L"select real_value from sample where n = 4", RowToDouble), -1.25);
    EXPECT_EQ(Run<std::wstring>(L"select txt from sample where n = 4", RowToText), kNonAscii);
    EXPECT_EQ(Run<std::wstring>(L"select txt from sample where n <= 2 order by n", RowToText, L"x"), L"");
    EXPECT_TRUE(Run<bool>(L"select num from sample where n = 1", RowToBool));
    EXPECT_FALSE(Run<bool>(L"select num from sample where n = 2", RowToBool, true));
    EXPECT_EQ(Run<TextAndInt>(L"select txt, num from sample where n = 4", RowToTextAndInt), TextAndInt(kNonAscii, 9));
    EXPECT_EQ(Run<IntPair>(L"select max(num), min(num) from sample", RowToMinMax), IntPair(9, 7));
    // The all-NULL row resets all four fields, including extra, which was 6 before.
    EXPECT_EQ(Run<NameRecord>(L"select txt, txt, num from sample where n = 2", RowToNameRecord,
                              NameRecord{L"x", L"y", 5, 6}),
              (NameRecord{L"", L"", 0, 0}));
}

TEST_F(RowCallbacksTest, ListsAppendEveryRow) {
    EXPECT_EQ(Run<TextList>(L"select txt from sample order by n", RowToTextList, {L"before"}),
              (TextList{L"before", L"alpha", L"", L"alpha", kNonAscii}));
    EXPECT_EQ(Run<IdList>(L"select num from sample order by n", RowToIdList), (IdList{7, 0, 7, 9}));
    EXPECT_EQ(Run<IdPairList>(L"select n, num from sample order by n", RowToIdPairList),
              (IdPairList{{1, 7}, {2, 0}, {3, 7}, {4, 9}}));
    EXPECT_EQ(Run<NameRecordList>(L"select txt, txt || '!', num from sample where n in (1, 4) order by n",
                                  RowToNameRecordList),
              (NameRecordList{{L"alpha", L"alpha!", 7, 0}, {kNonAscii, kNonAscii + L"!", 9, 0}}));
    // Column 1 is read as text, so 7 becomes "7". Column 2 is ignored and the id stays 0.
    EXPECT_EQ(Run<NameRecordList>(L"select txt, num, num from sample where n in (1, 2) order by n",
                                  RowToNamePairList),
              (NameRecordList{{L"alpha", L"7", 0, 0}, {L"", L"", 0, 0}}));
    EXPECT_EQ(Run<BookmarkList>(L"select txt, num from sample where n in (2, 4) order by n", RowToBookmarkList),
              (BookmarkList{{L"", 0}, {kNonAscii, 9}}));
}

TEST_F(RowCallbacksTest, MapsKeepTheFirstValueOfAKey) {
    // Key 7 keeps 70 from row 1 over 71 from row 3. Row 4's 5000000000 read as int keeps only its
    // low 32 bits, and the NULL row gives key 0.
    EXPECT_EQ(Run<IntMap>(L"select num, big from sample order by n", RowToIntMap),
              (IntMap{{7, 70}, {0, 0}, {9, static_cast<int>(5000000000LL & 0xffffffff)}}));
    EXPECT_EQ(Run<TextTimeMap>(L"select txt, big from sample where n < 4 order by n", RowToTextTimeMap),
              (TextTimeMap{{L"alpha", 70}, {L"", 0}}));
    EXPECT_EQ(Run<NameMap>(L"select txt, n from sample order by n", RowToNameMap),
              (NameMap{{L"alpha", L"1"}, {L"", L"2"}, {kNonAscii, L"4"}}));
    // num - 7 is 0 for alpha and NULL for row 2, so both give false. It is 2 for row 4, which
    // gives true.
    EXPECT_EQ(Run<AllowMap>(L"select txt, num - 7 from sample order by n", RowToAllowMap),
              (AllowMap{{L"alpha", false}, {L"", false}, {kNonAscii, true}}));
    // Unlike the other maps, both alpha rows stay under key 7.
    EXPECT_EQ(Run<IdTextListMap>(L"select txt, num from sample order by n", RowToIdTextListMap),
              (IdTextListMap{{7, {L"alpha", L"alpha"}}, {0, {L""}}, {9, {kNonAscii}}}));
    // Keys come from num and values are (n, txt). Row 3's key 7 is dropped, so alpha keeps n = 1.
    EXPECT_EQ(Run<ConversationMap>(L"select txt, num, n from sample order by n", RowToConversationMap),
              (ConversationMap{{7, {1, L"alpha"}}, {0, {2, L""}}, {9, {4, kNonAscii}}}));
}

}  // namespace
