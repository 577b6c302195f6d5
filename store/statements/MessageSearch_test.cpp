/*
 * Checks the message search against the fixture's history. Each case runs SearchMessages twice:
 * once with a page, where it must return 0 and the expected ids, and once without, where it must
 * return their count. A second test records the statements that run and looks for the user's quote
 * doubled inside the count's literal. A third compares the text MakeBodySearchCondition builds.
 */
#include "MessageSearch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "EngineTestSupport.h"
#include "StoreTestSupport.h"

namespace {

using statementstest::OpenedHistory;

// Keeps only the message ids, in page order, so a case checks order as well as membership.
std::vector<int> Ids(const MessagePage& page) {
    std::vector<int> ids;
    for (const auto& record : page) ids.push_back(record.messageId);
    return ids;
}

class MessageSearchTest : public testing::Test {
protected:
    OpenedHistory m_history;
};

TEST_F(MessageSearchTest, FindsTheUsersTextLiterallyInBothStoredForms) {
    struct Case {
        std::wstring text;
        std::vector<int> conversations;
        std::vector<int> expected;  // newest first
    };
    const Case cases[] = {
        // Entity form and raw form; the deleted "I&apos;m deleted" is not found.
        {L"I'm", {}, {2002, 2001}},
        {L"'", {11}, {2002, 2001}},
        {L"50%", {}, {2003}},            // not "5000 off": % is no wildcard
        {L"snake_case", {}, {2005}},     // not "snakeXcase": _ is no wildcard
        {L"\"hi\"", {}, {2007}},
        {L"Tom & Jerry", {}, {2008}},
        {L"x < y > z", {}, {2009}},
        {L"back\\slash", {}, {2010}},   // the escape character itself
        {L"BOLD", {}, {2011}},           // ASCII letters in either case
        {L"<b>bold", {}, {2011}},
        {L"daily note 1", {11}, {2019, 2018, 2017, 2016, 2015, 2014, 2013, 2012}},
        {L"daily note 1", {10, 12}, {}},
        {L"Mallory says", {}, {}},        // all deleted
        {L"Group night 10", {}, {3020, 3019}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << std::string(c.text.begin(), c.text.end()));
        // The page starts with one default record, yet the expected ids exclude it, so
        // SearchMessages must replace what the page held rather than append to it.
        MessagePage page(1);
        EXPECT_EQ(SearchMessages(c.conversations, c.text, &page), 0);
        EXPECT_EQ(Ids(page), c.expected);
        // The count form must agree with the page's length, so the condition shared by both
        // statements is checked in both forms for every case.
        EXPECT_EQ(SearchMessages(c.conversations, c.text, nullptr), static_cast<int>(c.expected.size()));
    }
}

TEST_F(MessageSearchTest, QuotesReachTheStatementOnlyAsLiterals) {
    enginetest::RecordedQueries queries;
    // The quote in the text must reach the statement doubled, so "or 1=1 --" stays part of the
    // searched literal and nothing matches.
    EXPECT_EQ(SearchMessages({}, L"x' or 1=1 --", nullptr), 0);
    const auto counts = queries.StartingWith(L"select count(*)");
    // Exactly one count statement may be recorded for the count form.
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_NE(counts[0].find(L"'%x'' or 1=1 --%'"), std::wstring::npos) << std::string(counts[0].begin(), counts[0].end());
}

TEST(MessageSearchCondition, EscapesWildcardsAndAddsTheEntityFormOnlyWhenItDiffers) {
    EXPECT_EQ(MakeBodySearchCondition(L"plain"), L"(mess.body like '%plain%' escape '\\')");
    EXPECT_EQ(MakeBodySearchCondition(L"a%b_c\\"), L"(mess.body like '%a\\%b\\_c\\\\%' escape '\\')");
    // The entity form is ORed in only when it differs from the raw one. Here ' becomes &apos; and
    // <, & and > become their entities, while the raw form only doubles the quote for the SQL
    // literal.
    EXPECT_EQ(MakeBodySearchCondition(L"I'm <&>"),
              L"(mess.body like '%I''m <&>%' escape '\\' or "
              L"mess.body like '%I&apos;m &lt;&amp;&gt;%' escape '\\')");
}

}  // namespace
