#include "UnreadableIds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Span = UnreadableIds::Span;
using Spans = std::vector<Span>;

// A table whose rows `bad` lie on damaged pages: a range read fails when it
// meets one, or when the row after its end is one (SQLite steps onto it to
// see the range has ended); one id sought alone fails only if it is one.
struct DamagedTable {
    std::set<std::int64_t> bad;
    int reads = 0;

    std::optional<bool> Reads(std::int64_t lowest, std::int64_t highest) {
        ++reads;
        const std::int64_t last = highest - lowest == 1 ? highest : highest + 1;
        for (std::int64_t id = lowest + 1; id <= last; ++id)
            if (bad.count(id)) return false;
        return true;
    }
};

}  // namespace

TEST(UnreadableIds, HalvingFindsExactlyTheUnreadableIds) {
    const struct {
        const char* name;
        std::set<std::int64_t> bad;
        Spans found;
    } cases[] = {
        {"none", {}, {}},
        {"one page in the middle", {190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200}, {{190, 200}}},
        {"the first and the last row", {1, 400}, {{1, 1}, {400, 400}}},
        {"two pages apart", {50, 51, 52, 300, 301}, {{50, 52}, {300, 301}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DamagedTable table{c.bad};
        const auto found = FindUnreadableIds(0, 400, [&](std::int64_t lowest, std::int64_t highest) {
            return table.Reads(lowest, highest);
        });
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, c.found);
        EXPECT_LT(table.reads, 60 + 4 * static_cast<int>(c.bad.size())) << "read row by row";
    }
}

TEST(UnreadableIds, ABusyFileTellsNothing) {
    int reads = 0;
    const auto found = FindUnreadableIds(0, 400, [&](std::int64_t, std::int64_t) -> std::optional<bool> {
        return ++reads == 1 ? std::optional<bool>(false) : std::nullopt;
    });
    EXPECT_FALSE(found.has_value());
}

// The condition a statement reads a range of ids by: the plain range where
// every unreadable span lies below it, else each readable id sought alone.
TEST(UnreadableIds, ARangeIsReadWithoutVisitingAnUnreadableRow) {
    UnreadableIds ids;
    ids.Add({20, 29});
    ids.Add({30, 35});  // meets the first span: one span
    ids.Add({60, 60});
    EXPECT_EQ(ids.Spans(), (Spans{{20, 35}, {60, 60}}));
    EXPECT_TRUE(ids.Holds(35));
    EXPECT_FALSE(ids.Holds(36));
    EXPECT_EQ(ids.Holds("c.id"), "(c.id between 20 and 35 or c.id between 60 and 60)");
    EXPECT_EQ(ids.ReadableRange("c.id", 60, 90), "(c.id > 60 and c.id <= 90)");
    EXPECT_EQ(ids.ReadableRange("c.id", 0, 70),
              "c.id in (with recursive ids(i) as (select 1 union all select i + 1 from ids where i < 70) select i "
              "from ids where not (i between 20 and 35 or i between 60 and 60))");
    EXPECT_EQ(UnreadableIds{}.Holds("c.id"), "0");
}
