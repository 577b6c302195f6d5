// Day marks follow the local calendar of the Windows time zone; this program
// runs in Central European time with summer time (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <vector>

#include "MessagePages.h"
#include "MessageSearch.h"
#include "PopulatedHistory.h"
#include "StoreTestSupport.h"

namespace {

using statementstest::OpenedHistory;

struct Marked {
    int messageId;
    bool first;
    bool operator==(const Marked&) const = default;
};

std::vector<Marked> Marks(const MessagePage& page) {
    std::vector<Marked> marks;
    for (const auto& record : page) {
        EXPECT_EQ(record.flags & kFilledByStore, kFilledByStore);
        marks.push_back({record.messageId, (record.flags & kFirstOfLocalDay) != 0});
    }
    return marks;
}

void PrintTo(const Marked& m, std::ostream* out) { *out << m.messageId << (m.first ? "*" : ""); }

class DayMarksTest : public testing::Test {
protected:
    void SetUp() override {
        statementstest::UseWindowsTimeZone();
        ASSERT_TRUE(statementstest::IsBerlinTimeZone())
            << "run through ctest, which starts this program in Europe/Berlin (KELVARIN_WINE_TZ)";
    }
};

class SmallDayMarksTest : public DayMarksTest {
protected:
    void SetUp() override {
        DayMarksTest::SetUp();
        // Conversation 7: two messages on 15 January (15:00 and 10:00 local)
        // and one on the 14th (20:00); conversation 8: one on the 15th at 12:00.
        m_history.Execute(
            L"insert into Users (skype_id, name) values (1, 'me');"
            L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp) values "
            L"('a', 7, 1, 3, 1705327200), ('b', 7, 1, 2, 1705309200), ('c', 7, 1, 1, 1705258800), "
            L"('d', 8, 1, 4, 1705316400);");
    }
    OpenedHistory m_history{OpenedHistory::Content::SchemaOnly};
};

TEST_F(SmallDayMarksTest, MarkTheChronologicallyFirstMessageOfEachRun) {
    struct Case {
        const char* name;
        std::vector<int> conversations;
        bool backward;
        std::optional<MessageKey> pivot;
        std::vector<Marked> expected;
    };
    const Case cases[] = {
        // The older message of the pair and the single older message.
        {"backward, one conversation", {7}, true, std::nullopt, {{3, false}, {2, true}, {1, true}}},
        // A forward page marks a run's first row as it arrives; its last row
        // is not marked unless it starts a run.
        {"forward, one conversation", {7}, false, std::nullopt, {{1, true}, {2, true}, {3, false}}},
        {"forward, one message", {7}, false, EndOfSecond(1705309200), {{3, true}}},
        {"backward, one message", {7}, true, StartOfSecond(1705309200), {{1, true}}},
        {"another conversation in between", {7, 8}, true, std::nullopt, {{3, true}, {4, true}, {2, true}, {1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessagePage page;
        SelectMessagePage(c.conversations, c.pivot, c.backward, page);
        EXPECT_EQ(Marks(page), c.expected);
    }
}

class PopulatedDayMarksTest : public DayMarksTest {
protected:
    OpenedHistory m_history;
};

TEST_F(PopulatedDayMarksTest, RunsEndAtLocalMidnightNotAtUtcMidnight) {
    // Each night: 23:30 local on one day and 00:30 local on the next, both
    // on the same UTC day.
    MessagePage page;
    SelectMessagePage({12}, std::nullopt, true, page);
    std::vector<Marked> expected;
    for (int id = 3020; id >= 3001; --id) expected.push_back({id, id == 3001 || id % 2 == 0});
    EXPECT_EQ(Marks(page), expected);
}

TEST_F(PopulatedDayMarksTest, AcrossTheSpringChange) {
    // Four messages a local day (1011 deleted); 31 March has 23 hours.
    MessagePage page;
    SelectMessagePage({10}, statementstest::FixtureKey(1030), true, page);
    std::vector<Marked> expected;
    for (int id = 1029; id >= 1001; --id)
        if (id != 1011) expected.push_back({id, (id - 1001) % 4 == 0});
    EXPECT_EQ(Marks(page), expected);
}

TEST_F(PopulatedDayMarksTest, SearchResultsAreMarkedNewestFirst) {
    MessagePage page;
    SearchMessages({}, L"Group night 1 ", &page);  // night 1: 23:30 on 1 July and 00:30 on the 2nd
    EXPECT_EQ(Marks(page), (std::vector<Marked>{{3002, true}, {3001, true}}));
}

}  // namespace
