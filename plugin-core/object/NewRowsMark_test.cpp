// The new-message mark across the store's files: what each event hands the
// window, by the rows its statement found, when the store has come to read
// another file between events.
#include "NewRowsMark.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

// The mark taken afresh from the file the store reads now.
struct Afresh {
    HistoryTop top;
};

// An event: its statement asked with the mark as it is now (or as it was
// before the step `askedBefore` steps back, for a statement that ran across
// that step), and found `rows` (row ids) in the file of the store's open
// `open`, whose highest row id was `highest`. What the window gets: these
// rows, or the whole history read again.
struct Event {
    std::uint64_t open;
    std::vector<std::int64_t> rows;
    std::int64_t highest;
    std::vector<std::int64_t> handed;
    bool readAgain = false;
    int askedBefore = 0;
};

using Step = std::variant<Afresh, Event>;

NewMessageRows Found(const Event& event) {
    NewMessageRows found;
    for (const std::int64_t row : event.rows) {
        MessageRecord record;
        record.rowId = row;
        record.messageId = static_cast<int>(6000 + row);
        found.records.push_back(record);
    }
    found.highest = event.highest;
    found.open = event.open;
    return found;
}

// The history the sink starts on: 120 rows in the store's first open, the
// events of which took rows 121 to 123 before each case's steps.
TEST(NewRowsMarkTest, EachRowOfTheFileTheStoreReadsIsHandedOverOnceAcrossAChangeOfFile) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"another file, its mark taken afresh: rows at and below the old mark are new",
         {Afresh{{2, 120}}, Event{2, {121, 122, 123, 124}, 124, {121, 122, 123, 124}},
          Event{2, {124, 125}, 125, {125}}}},
        {"a fresh history, empty, then holding what was taken over: a copy up to the old mark and past it",
         {Afresh{{2, 0}}, Afresh{{2, 93}}, Event{2, {94, 95, 96, 124}, 124, {94, 95, 96, 124}}}},
        {"another file whose highest row id could not be read: the event's own ids",
         {Afresh{{2, std::nullopt}}, Event{2, {121, 122}, 122, {121, 122}}, Event{2, {123}, 123, {123}}}},
        {"another file of which no mark was taken: read whole, then what came after",
         {Event{2, {121, 122, 123, 124}, 124, {}, true}, Event{2, {125}, 125, {125}}}},
        {"a statement of the file left since the mark was taken afresh: nothing",
         {Afresh{{2, 50}}, Event{1, {124}, 124, {}}, Event{2, {51}, 51, {51}}}},
        {"asked with the old file's mark, read in the new one: read whole, then what came after",
         {Afresh{{2, 120}}, Event{2, {124}, 124, {}, true, 1}, Event{2, {125}, 125, {125}}}},
        {"a mark taken afresh of a file left since: the later file's mark stays",
         {Event{3, {130}, 130, {}, true}, Afresh{{2, 40}}, Event{3, {131}, 131, {131}}}},
        {"the same file read again after a refill: the rows read are not handed over again",
         {Afresh{{1, 130}}, Event{1, {129, 130, 131}, 131, {131}}}},
        {"row ids started again within the file: read whole",
         {Event{1, {1, 2}, 2, {}, true}, Event{1, {3}, 3, {3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRowsMark mark(HistoryTop{1, 120});
        const NewRowsMark::Taken before = mark.Take(Found({1, {121, 122, 123}, 123, {}}), mark.Above());
        ASSERT_EQ(before.records.size(), 3u);
        std::vector<NewRowsMark::Asked> asked;
        std::size_t number = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++number));
            asked.push_back(mark.Above());
            if (const Afresh* afresh = std::get_if<Afresh>(&step)) {
                mark.TakeAfresh(afresh->top);
                continue;
            }
            const Event& event = std::get<Event>(step);
            const NewRowsMark::Taken taken =
                mark.Take(Found(event), asked[asked.size() - 1 - static_cast<std::size_t>(event.askedBefore)]);
            std::vector<std::int64_t> handed;
            for (const MessageRecord& record : taken.records) handed.push_back(record.rowId);
            EXPECT_EQ(handed, event.handed);
            EXPECT_EQ(taken.readAgain, event.readAgain);
        }
    }
}

}  // namespace
