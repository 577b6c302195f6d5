#include "GridSelection.h"

#include <gtest/gtest.h>

#include <deque>
#include <list>
#include <string>
#include <vector>

namespace {

// A row whose storage outlives it: "freeing" only marks it, so any later
// use by the selection is recorded instead of touching freed memory.
struct FakeRow {
    int id = 0;
    bool selected = false;
    bool freed = false;
};

int g_usesAfterFree = 0;

}  // namespace

template <>
struct GridRowAccess<FakeRow> {
    static bool Selected(const FakeRow& row) {
        if (row.freed) ++g_usesAfterFree;
        return row.selected;
    }
    static void SetSelected(FakeRow& row, bool on) {
        if (row.freed) ++g_usesAfterFree;
        row.selected = on;
    }
    static int MessageId(const FakeRow& row) {
        if (row.freed) ++g_usesAfterFree;
        return row.id;
    }
};

namespace {

using RowVector = std::vector<FakeRow*>;
using Selection = GridSelection<FakeRow, RowVector>;

class GridSelectionTest : public testing::Test {
protected:
    void SetUp() override { g_usesAfterFree = 0; }

    // A list of rows with ids first, first + 1, ...
    RowVector& MakeList(int first, int count) {
        m_lists.emplace_back();
        for (int i = 0; i < count; ++i) {
            m_storage.push_back(FakeRow{first + i});
            m_lists.back().push_back(&m_storage.back());
        }
        return m_lists.back();
    }
    static FakeRow* At(RowVector& list, int index) { return list.at(static_cast<std::size_t>(index)); }
    static void Erase(RowVector& list, int index) { list.erase(list.begin() + index); }
    static std::vector<int> Ids(const std::vector<FakeRow*>& rows) {
        std::vector<int> ids;
        for (const FakeRow* row : rows) ids.push_back(row->id);
        return ids;
    }
    static std::vector<int> MarkedIds(const RowVector& list) {
        std::vector<int> ids;
        for (const FakeRow* row : list)
            if (row->selected) ids.push_back(row->id);
        return ids;
    }
    static void Free(RowVector& list) {
        for (FakeRow* row : list) row->freed = true;
    }

    std::deque<FakeRow> m_storage;
    std::deque<RowVector> m_lists;
    Selection m_selection;
};

TEST_F(GridSelectionTest, ClicksWithAndWithoutKeys) {
    auto& list = MakeList(1, 6);
    m_selection.SetList(&list);

    struct Click {
        int index;
        bool ctrl;
        bool shift;
        std::vector<int> marked;
        std::vector<int> picked;  // SelectedRows
        int current;
    };
    const Click clicks[] = {
        {1, false, false, {2}, {2}, 2},
        // Ctrl adds, in click order; the clicked row becomes current.
        {4, true, false, {2, 5}, {2, 5}, 5},
        {0, true, false, {1, 2, 5}, {2, 5, 1}, 1},
        // Ctrl on a member removes it; the last remaining member is current.
        {0, true, false, {2, 5}, {2, 5}, 5},
        // A plain click starts over.
        {2, false, false, {3}, {3}, 3},
        // Shift: from the anchor (the row last made current without Shift)
        // to the clicked row, in list order, both directions.
        {5, false, true, {3, 4, 5, 6}, {3, 4, 5, 6}, 6},
        {0, false, true, {1, 2, 3}, {1, 2, 3}, 1},
    };
    for (const Click& c : clicks) {
        m_selection.Click(At(list, c.index), c.ctrl, c.shift);
        EXPECT_EQ(MarkedIds(list), c.marked) << "click on " << c.index;
        EXPECT_EQ(Ids(m_selection.SelectedRows()), c.picked) << "click on " << c.index;
        ASSERT_TRUE(m_selection.HasCurrent());
        EXPECT_EQ(m_selection.CurrentRow()->id, c.current) << "click on " << c.index;
    }
}

// A row the Search pane finds becomes current: the old current row loses
// its mark, the other marked rows keep theirs, for the commands too.
TEST_F(GridSelectionTest, AFoundRowKeepsTheOtherMarks) {
    struct Click {
        int index;
        bool ctrl;
        bool shift;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        int found;                  // index
        std::vector<int> marked;    // ids, after the find
        std::vector<int> commands;  // SelectedRows
    };
    const Case cases[] = {
        {"one row", {{2, false, false}}, 6, {7}, {7}},
        {"a Ctrl set", {{1, false, false}, {3, true, false}, {5, true, false}}, 7, {2, 4, 8}, {2, 4, 8}},
        {"a Shift range", {{1, false, false}, {4, false, true}}, 7, {2, 3, 4, 8}, {2, 3, 4, 8}},
        {"a marked row found", {{1, false, false}, {3, true, false}, {5, true, false}}, 3, {2, 4}, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& list = MakeList(1, 10);
        m_selection.SetList(&list);
        for (const Click& click : c.clicks) m_selection.Click(At(list, click.index), click.ctrl, click.shift);
        m_selection.MakeFoundCurrent(At(list, c.found));
        EXPECT_EQ(MarkedIds(list), c.marked);
        EXPECT_EQ(Ids(m_selection.SelectedRows()), c.commands);
        EXPECT_EQ(m_selection.CurrentRow(), At(list, c.found));
    }
}

TEST_F(GridSelectionTest, TheKeyboardUsesTheSameShiftRule) {
    auto& list = MakeList(1, 5);
    m_selection.SetList(&list);
    m_selection.Click(At(list, 2), false, false);
    m_selection.PressShift();
    EXPECT_TRUE(m_selection.Move(true));
    EXPECT_TRUE(m_selection.Move(true));
    EXPECT_EQ(MarkedIds(list), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(m_selection.Move(false)) << "back down shrinks the range";
    EXPECT_EQ(MarkedIds(list), (std::vector<int>{2, 3}));
    m_selection.ReleaseShift();
    // Without Shift the selection collapses to the next row.
    EXPECT_TRUE(m_selection.Move(false));
    EXPECT_EQ(MarkedIds(list), (std::vector<int>{3}));
    EXPECT_TRUE(m_selection.Move(false));
    EXPECT_TRUE(m_selection.Move(false));
    EXPECT_FALSE(m_selection.Move(false)) << "no row after the last";
    EXPECT_EQ(m_selection.CurrentRow()->id, 5);
    EXPECT_TRUE(m_selection.AtLast());
}

TEST_F(GridSelectionTest, HeldCtrlAutoRepeatAddsEachRowOnce) {
    auto& list = MakeList(1, 4);
    m_selection.SetList(&list);
    m_selection.Click(At(list, 0), false, false);
    m_selection.PressShift();
    m_selection.Click(At(list, 2), false, true);
    m_selection.ReleaseShift();
    // The first key-down and twenty auto-repeats of Ctrl.
    for (int i = 0; i < 21; ++i) m_selection.EnterCtrlMode();
    EXPECT_EQ(Ids(m_selection.CtrlSet()), (std::vector<int>{3, 1, 2}));
    // A row picked for deletion once is deleted once.
    const auto picked = m_selection.SelectedRows();
    EXPECT_EQ(picked.size(), 3u);

    m_selection.ReleaseCtrl();
    m_selection.EnterCtrlMode();
    EXPECT_EQ(m_selection.CtrlSet().size(), 3u) << "a new Ctrl press adds no copies either";
}

TEST_F(GridSelectionTest, CopyTakesListOrderAndExportClickOrder) {
    auto& list = MakeList(10, 5);
    m_selection.SetList(&list);
    for (int index : {3, 0, 2}) m_selection.Click(At(list, index), true, false);
    EXPECT_EQ(Ids(m_selection.SelectedRows()), (std::vector<int>{13, 10, 12}));
    EXPECT_EQ(Ids(m_selection.SelectedRowsInListOrder()), (std::vector<int>{10, 12, 13}));
    EXPECT_TRUE(m_selection.SeveralSelected());
}

TEST_F(GridSelectionTest, ForgettingARowBeforeItIsFreed) {
    auto& list = MakeList(1, 5);
    m_selection.SetList(&list);
    m_selection.Click(At(list, 1), false, false);
    m_selection.PressShift();
    m_selection.Click(At(list, 3), false, true);
    m_selection.ReleaseShift();
    m_selection.EnterCtrlMode();

    // The grid deletes rows 2 and 4 (both range ends) and then the owner
    // frees them.
    for (int index : {3, 1}) {
        FakeRow* row = At(list, index);
        m_selection.Forget(row);
        Erase(list, index);
        row->freed = true;
    }
    EXPECT_EQ(Ids(m_selection.SelectedRows()), (std::vector<int>{3}));
    m_selection.Click(At(list, 0), false, false);
    m_selection.EnterCtrlMode();
    m_selection.Click(At(list, 2), true, false);
    EXPECT_EQ(Ids(m_selection.SelectedRows()), (std::vector<int>{1, 5}));
    EXPECT_EQ(g_usesAfterFree, 0);
}

TEST_F(GridSelectionTest, DroppingEveryRowBeforeTheOwnerFreesThem) {
    auto& cached = MakeList(1, 4);
    auto& filtered = MakeList(101, 2);
    m_selection.SetList(&cached);
    m_selection.Click(At(cached, 1), false, false);
    m_selection.Click(At(cached, 3), true, false);
    // A filter shows other rows; the cached view is kept.
    m_selection.SaveView();
    m_selection.SetList(&filtered);
    m_selection.Click(At(filtered, 0), false, false);

    // The cache reloads: the saved view drops its rows, then they are freed.
    m_selection.DropSavedRows();
    Free(cached);
    auto& reloaded = MakeList(1, 4);
    m_selection.ReplaceSavedList(&reloaded);
    EXPECT_EQ(m_selection.RestoreView(), &reloaded);
    EXPECT_FALSE(m_selection.HasCurrent());
    m_selection.Click(At(reloaded, 2), false, false);
    m_selection.EnterCtrlMode();
    EXPECT_EQ(Ids(m_selection.SelectedRows()), (std::vector<int>{3}));

    // The cache clears: nothing of the shown list survives.
    m_selection.DropAll();
    Free(reloaded);
    EXPECT_TRUE(m_selection.SelectedRows().empty());
    EXPECT_FALSE(m_selection.HasCurrent());
    m_selection.EnterCtrlMode();
    m_selection.ReleaseCtrl();
    EXPECT_EQ(g_usesAfterFree, 0);
}

TEST_F(GridSelectionTest, EndingAFilterRestoresTheViewWithTheCurrentRowMarked) {
    auto& cached = MakeList(1, 5);
    auto& filtered = MakeList(101, 3);
    m_selection.SetList(&cached);
    m_selection.Click(At(cached, 0), false, false);
    m_selection.Click(At(cached, 2), true, false);
    m_selection.SaveView();
    EXPECT_TRUE(MarkedIds(cached).empty());
    m_selection.SetList(&filtered);
    m_selection.Click(At(filtered, 1), false, false);

    EXPECT_EQ(m_selection.RestoreView(), &cached);
    EXPECT_EQ(MarkedIds(cached), (std::vector<int>{3}));
    EXPECT_EQ(m_selection.CurrentRow()->id, 3);
    EXPECT_EQ(Ids(m_selection.CtrlSet()), (std::vector<int>{1, 3}));
}

TEST_F(GridSelectionTest, DeletedMessagesLeaveTheSavedView) {
    auto& cached = MakeList(1, 4);
    auto& filtered = MakeList(2, 1);  // the filter's own row for message 2
    m_selection.SetList(&cached);
    m_selection.Click(At(cached, 2), false, false);
    m_selection.Click(At(cached, 1), true, false);
    m_selection.SaveView();
    m_selection.SetList(&filtered);
    m_selection.Click(At(filtered, 0), false, false);

    // Message 2 is deleted in the filtered view; the cache then frees its
    // own row of message 2.
    m_selection.ForgetMessages({2});
    At(cached, 1)->freed = true;
    Erase(cached, 1);
    EXPECT_FALSE(m_selection.HasCurrent());

    m_selection.RestoreView();
    EXPECT_EQ(Ids(m_selection.CtrlSet()), (std::vector<int>{3}));
    EXPECT_FALSE(m_selection.HasCurrent()) << "the saved current row was the deleted one";
    m_selection.EnterCtrlMode();
    EXPECT_EQ(g_usesAfterFree, 0);
}

TEST_F(GridSelectionTest, AnotherListDropsTheSelection) {
    auto& first = MakeList(1, 3);
    auto& second = MakeList(11, 3);
    m_selection.SetList(&first);
    m_selection.Click(At(first, 1), false, false);
    m_selection.SetList(&first);
    EXPECT_TRUE(m_selection.HasCurrent()) << "the same list keeps it";
    m_selection.SetList(&second);
    EXPECT_FALSE(m_selection.HasCurrent());
    EXPECT_TRUE(m_selection.SelectedRows().empty());
}

}  // namespace
