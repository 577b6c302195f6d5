/*
 * Checks MultiSelectItems against short scripts of adds, removes and questions. Each case lists
 * the expected path-to-item answers, the number of paths left and the records left in insertion
 * order, and each record's IndexOf must match its position. A second test checks that Clear drops
 * the records, the entered paths and the waiting paths, so that an old handle removed afterwards
 * has no effect.
 */
#include "MultiSelectItems.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Handles as the tree view would give them.
HTREEITEM H(int n) { return reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(n * 16)); }

struct Step {
    enum Kind { Add, Remove, Ask } kind;
    int item;
    std::wstring path;
};
// The helpers let each case read as a script; the path of a removal or a question is never used.
Step Added(int item, const wchar_t* path) { return {Step::Add, item, path}; }
Step Removed(int item) { return {Step::Remove, item, L""}; }
Step Asked() { return {Step::Ask, 0, L""}; }

struct PathCase {
    const char* name;
    std::vector<Step> steps;
    std::map<std::wstring, int> expected;  // path -> item (0: none)
    std::size_t paths;
    std::vector<int> records;  // items in insertion order
};

// The path map answers as if each insertion and deletion had entered it at
// once, whenever the first question comes.
TEST(MultiSelectItemsTest, PathMapFollowsInsertionsAndDeletionsInOrder) {
    const std::vector<PathCase> cases = {
        {"a later item takes the key over", {Added(1, L"x"), Added(2, L"x")}, {{L"x", 2}}, 1, {1, 2}},
        {"deleting the taker leaves no key",
         {Added(1, L"x"), Added(2, L"x"), Removed(2)},
         {{L"x", 0}},
         0,
         {1}},
        {"the same after a question",
         {Added(1, L"x"), Asked(), Added(2, L"x"), Removed(2)},
         {{L"x", 0}},
         0,
         {1}},
        {"deleting the overtaken item keeps the taker's key",
         {Added(1, L"x"), Added(2, L"x"), Removed(1)},
         {{L"x", 2}},
         1,
         {2}},
        {"an item deleted and its handle given again",
         {Added(1, L"x"), Removed(1), Added(1, L"y")},
         {{L"x", 0}, {L"y", 1}},
         1,
         {1}},
        {"deleting an unknown item changes nothing",
         {Added(1, L"x"), Added(2, L"y"), Removed(3)},
         {{L"x", 1}, {L"y", 2}},
         2,
         {1, 2}},
    };
    // Each case starts from a fresh object.
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        MultiSelectItems items;
        for (const Step& step : c.steps) {
            if (step.kind == Step::Add) items.Add(H(step.item), step.path);
            if (step.kind == Step::Remove) items.Remove(H(step.item));
            // A question about any path is enough to enter every waiting path before the next
            // step.
            if (step.kind == Step::Ask) items.ItemOfPath(L"");
        }
        for (const auto& [path, item] : c.expected)
            EXPECT_EQ(items.ItemOfPath(path), item ? H(item) : nullptr) << std::string(path.begin(), path.end());
        EXPECT_EQ(items.PathCount(), c.paths);
        std::vector<int> records;
        // Handles are divided by 16 to get back the case's item numbers.
        for (int i = 0; i < items.Count(); ++i) records.push_back(static_cast<int>(
            reinterpret_cast<INT_PTR>(items.At(i).item) / 16));
        EXPECT_EQ(records, c.records);
        for (std::size_t i = 0; i < c.records.size(); ++i)
            EXPECT_EQ(items.IndexOf(H(c.records[i])), static_cast<int>(i));
    }
}

TEST(MultiSelectItemsTest, ClearEmptiesRecordsAndPaths) {
    MultiSelectItems items;
    items.Add(H(1), L"x");
    // This question enters x before y is added, so Clear must empty both the entered map and the
    // waiting list.
    items.ItemOfPath(L"x");
    items.Add(H(2), L"y");
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(items.PathCount(), 0u);
    EXPECT_EQ(items.ItemOfPath(L"y"), nullptr);
    // Nothing of before comes back with the next item.
    items.Add(H(3), L"x");
    // H(1) has no record or path left, so removing it must leave x with H(3).
    items.Remove(H(1));
    EXPECT_EQ(items.ItemOfPath(L"x"), H(3));
    EXPECT_EQ(items.PathCount(), 1u);
}

}  // namespace
