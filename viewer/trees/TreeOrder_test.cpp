// Appending items in SortLikeTreeView's order gives the tree a tree view's
// own sorted insertion would build one item at a time.
#include "TreeOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreeViewControl.h"
#include "TreeWindowTesting.h"

namespace {

std::vector<std::wstring> RootTexts(HWND tree) {
    std::vector<std::wstring> texts;
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item))
        texts.push_back(winui::TreeViewControl(tree).ItemText(item));
    return texts;
}

TEST(TreeOrderTest, PresortedAppendsMatchSortedInserts) {
    treetest::RecordingParent parent;
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD, 0, 0, 200, 400, parent.Handle(), nullptr, nullptr,
                                nullptr);
    ASSERT_NE(tree, nullptr);
    // Case, accents, digits, punctuation (which word sort weighs apart),
    // blanks, other scripts, texts equal but for case and texts whose sort
    // keys outgrow a small buffer; each item tagged by its arrival.
    const std::wstring longText(300, L'b');
    const std::vector<std::wstring> texts = {
        L"bob", L"Alice", L"\u00c9mile", L"alice", L"emile", L"Zo\u00eb", L"zoe", L"10", L"9", L"a-b", L"ab",
        L"", L"Bob", L"ALICE", L"a b", L"\u00c4rzte", L"Arzt", L"_x", L"x", L"d'Art", L"dart", L"Dart", L"co-op",
        L"coop", L"Stra\u00dfe", L"Strasse", L"\u00d8ystein", L"Oystein", L"2", L"\u0416\u0435\u043d\u044f",
        L"#me/$alice;d'art", L"user.10", L"user.9", L"  x", L"\u00e9", longText + L"a", longText, longText + L"A",
        L"b" + longText, longText + L"a"};
    struct Tagged {
        std::wstring text;
        LPARAM arrival;
    };
    std::vector<Tagged> presorted;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_SORT;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<wchar_t*>(texts[i].c_str());
        insert.item.lParam = static_cast<LPARAM>(i);
        ASSERT_NE(TreeView_InsertItem(tree, &insert), nullptr);
        presorted.push_back({texts[i], static_cast<LPARAM>(i)});
    }
    SortLikeTreeView(presorted, [](const Tagged& t) -> const std::wstring& { return t.text; });

    std::vector<LPARAM> sortedArrivals;
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) {
        TVITEMW data{};
        data.mask = TVIF_PARAM;
        data.hItem = item;
        TreeView_GetItem(tree, &data);
        sortedArrivals.push_back(data.lParam);
    }
    std::vector<LPARAM> presortedArrivals;
    for (const Tagged& t : presorted) presortedArrivals.push_back(t.arrival);
    EXPECT_EQ(presortedArrivals, sortedArrivals) << testing::PrintToString(RootTexts(tree));
    DestroyWindow(tree);
}

}  // namespace
