/*
 * Drives MultiSelectTree through a top-level host by sending it mouse and key messages directly.
 * The host records each kSelectionChanging and kSelectionChanged as a Seen, counts
 * WM_USERS_SELECTED and records TVN_BEGINDRAGW. DragDetectAnswer fixes the system's drag answer so
 * that presses can be tested as clicks or drags. Each test then checks the recorded notifications
 * against the tree's own selection, read through GetItemState, TVM_GETITEMSTATE or Items().
 */
#include "MultiSelectTree.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestWindows.h"
#include "TreeItemPath.h"
#include "UiTesting.h"
#include "WindowMessages.h"

namespace {

using winui::Message;

// One recorded notification: its code (1 changing, 2 changed), the item, whether the new state is
// exactly TVIS_SELECTED, and the action (0 owner, 1 mouse, 2 keyboard); the defaulted == lets
// whole vectors be compared.
struct Seen {
    UINT code;
    HTREEITEM item;
    bool selected;
    UINT action;
    bool operator==(const Seen&) const = default;
};

// The tree inside a top-level window that records the tree's notifications
// and reflects the rest back to it, as the left pane does.
class TreeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_host.CreateTopLevel(L"multi-select tree", L"KvMultiSelectTreeHost"));
        m_host.map.OnNotify(MultiSelectTree::kSelectionChanging, [this](Message& m) {
            Record(m);
            // Answering 1 vetoes the change, but only for the item named by m_veto; every other
            // change is allowed.
            return LRESULT{Changed(m).itemNew.hItem == m_veto ? 1 : 0};
        });
        m_host.map.OnNotify(MultiSelectTree::kSelectionChanged, [this](Message& m) {
            Record(m);
            return LRESULT{0};
        });
        m_host.map.OnNotify(TVN_BEGINDRAGW, [this](Message& m) {
            m_begun.emplace_back(Changed(m).itemNew.hItem, Changed(m).itemNew.lParam);
            return LRESULT{0};
        });
        m_host.map.On(wm::WM_USERS_SELECTED, [this](Message&) {
            ++m_usersSelected;
            return LRESULT{0};
        });
        // Without this the tree gets neither custom drawing nor item deletion, and the path test
        // below relies on deletions reaching Items().
        m_host.map.ReflectNotifications();
        RECT area{0, 0, 200, 300};
        ASSERT_TRUE(m_tree.Create(m_host.Handle(), &area, 7, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT));
        m_tree.SetNotifyWindow(m_host.Handle());
        ShowWindow(m_host.Handle(), SW_SHOW);
        UpdateWindow(m_host.Handle());
    }

    // The lParam of WM_NOTIFY points at the NMTREEVIEWW the tree sent.
    static const NMTREEVIEWW& Changed(const Message& m) { return *reinterpret_cast<NMTREEVIEWW*>(m.lParam); }
    void Record(const Message& m) {
        const NMTREEVIEWW& change = Changed(m);
        m_seen.push_back({change.hdr.code, change.itemNew.hItem, change.itemNew.state == TVIS_SELECTED, change.action});
    }

    HTREEITEM Insert(const wchar_t* text, HTREEITEM parent = TVI_ROOT) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<wchar_t*>(text);
        // The item data is the text pointer itself, so a TVN_BEGINDRAGW can be checked by reading
        // it back as a string.
        insert.item.lParam = reinterpret_cast<LPARAM>(text);
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(m_tree.Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    POINT CentreOf(HTREEITEM item) {
        RECT rect{};
        // TVM_GETITEMRECT takes the item handle in the rectangle's first bytes; TRUE asks for the
        // text rectangle only, whose centre is then clicked.
        std::memcpy(&rect, &item, sizeof item);
        SendMessageW(m_tree.Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    void Click(HTREEITEM item) {
        const POINT at = CentreOf(item);
        Press(at);
        SendMessageW(m_tree.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    // The button goes down at `at` and stays down. The tree view (and the
    // system's drag detection) waits for the button's release after a
    // press; a release already queued ends that wait at once, and is taken
    // back afterwards if nobody waited.
    void Press(POINT at) {
        // Posted, not sent, so it waits in the queue for the tree view's post-press loop to find.
        PostMessageW(m_tree.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        SendMessageW(m_tree.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        MSG left{};
        // Drains the release if nothing took it, so it cannot end a later press early.
        while (PeekMessageW(&left, m_tree.Handle(), WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
        }
    }
    // Goes through the tree's own selection, not the native single selection.
    bool Selected(HTREEITEM item) { return m_tree.GetItemState(item, TVIS_SELECTED) == TVIS_SELECTED; }
    HTREEITEM Caret() {
        // The native caret, which the tree keeps apart from its own selection.
        return reinterpret_cast<HTREEITEM>(SendMessageW(m_tree.Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    }

    winui::testing::MapWindow m_host;
    MultiSelectTree m_tree;
    std::vector<Seen> m_seen;
    std::vector<std::pair<HTREEITEM, LPARAM>> m_begun;  // TVN_BEGINDRAGW: item, data
    // Raised once per WM_USERS_SELECTED the tree sends to its notification window.
    int m_usersSelected = 0;
    // The item whose kSelectionChanging is answered with a veto; null vetoes nothing.
    HTREEITEM m_veto = nullptr;
};

TEST_F(TreeTest, ClassIsASuperclassOfTheTreeView) {
    wchar_t name[64] = {};
    GetClassNameW(m_tree.Handle(), name, 64);
    EXPECT_STREQ(name, L"WTL_MultiSelectTree");
    // Create adds no TVS_SHOWSELALWAYS of its own.
    EXPECT_EQ(GetWindowLongPtrW(m_tree.Handle(), GWL_STYLE) & TVS_SHOWSELALWAYS, 0);
}

TEST_F(TreeTest, AClickSelectsOneItemAloneWithNotifications) {
    const HTREEITEM a = Insert(L"alice");
    const HTREEITEM b = Insert(L"bob");
    const HTREEITEM c = Insert(L"carol");
    EXPECT_EQ(m_tree.SelectItem(m_tree.Items().IndexOf(a), true, MultiSelectTree::ByOwner), 0);
    EXPECT_EQ(m_tree.SelectItem(m_tree.Items().IndexOf(c), true, MultiSelectTree::ByOwner), 0);
    m_seen.clear();

    Click(b);
    // Items are visited in insertion order: a is deselected, b selected, c deselected, each as a
    // changing/changed pair with action 1 (mouse).
    const std::vector<Seen> expected{{1, a, false, 1}, {2, a, false, 1}, {1, b, true, 1},
                                     {2, b, true, 1}, {1, c, false, 1}, {2, c, false, 1}};
    EXPECT_EQ(m_seen, expected);
    EXPECT_EQ(m_usersSelected, 2) << "once for the click, once for the release";
    EXPECT_FALSE(Selected(a));
    EXPECT_TRUE(Selected(b));
    EXPECT_FALSE(Selected(c));

    // Clicking it again changes nothing and tells nothing but 1239.
    m_seen.clear();
    Click(b);
    EXPECT_TRUE(m_seen.empty());
    // Two more, one for the press and one for the release, although nothing changed.
    EXPECT_EQ(m_usersSelected, 4);
}

// A press on empty space that the system takes for the start of a drag
// draws a rubber band: moving selects the visible items it touches, the
// release ends it. Without a drag the press selects nothing.
TEST_F(TreeTest, ARubberBandFromEmptySpaceSelectsTheItemsItTouches) {
    const HTREEITEM a = Insert(L"alice");
    const HTREEITEM b = Insert(L"bob");
    const HTREEITEM c = Insert(L"carol");
    // Inside the 300-pixel-high control but below the three items, so the press lands on no item.
    const POINT below{10, 250};  // under the last item
    {
        winui::testing::DragDetectAnswer still(false);
        Press(below);
        // The press on empty space asks the system exactly once whether a drag starts.
        EXPECT_EQ(still.Asked(), 1);
        EXPECT_FALSE(m_tree.IsBanding());
        SendMessageW(m_tree.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(below.x, below.y));
    }
    // A press on empty space that is not a drag leaves the selection and the notifications
    // untouched.
    EXPECT_TRUE(m_seen.empty());

    winui::testing::DragDetectAnswer drag(true);
    Press(below);
    EXPECT_EQ(drag.Asked(), 1);
    ASSERT_TRUE(m_tree.IsBanding());
    // The tree holds the mouse capture while banding, so moves and the release reach it.
    EXPECT_EQ(GetCapture(), m_tree.Handle());
    const POINT overBob = CentreOf(b);
    SendMessageW(m_tree.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(overBob.x, overBob.y));
    EXPECT_FALSE(Selected(a));
    EXPECT_TRUE(Selected(b));
    EXPECT_TRUE(Selected(c));
    // The band runs from y 250 up to Bob's centre, so it meets Bob and Carol but not Alice;
    // changes come in insertion order.
    const std::vector<Seen> touched{{1, b, true, 1}, {2, b, true, 1}, {1, c, true, 1}, {2, c, true, 1}};
    EXPECT_EQ(m_seen, touched);

    // Back below Bob: only Carol is still touched.
    const POINT overCarol = CentreOf(c);
    // The band is worked out again from its start point, so shrinking it deselects Bob.
    SendMessageW(m_tree.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(overCarol.x, overCarol.y));
    EXPECT_FALSE(Selected(b));
    EXPECT_TRUE(Selected(c));

    const int before = m_usersSelected;
    SendMessageW(m_tree.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(overCarol.x, overCarol.y));
    EXPECT_FALSE(m_tree.IsBanding());
    EXPECT_NE(GetCapture(), m_tree.Handle());
    // The release sends exactly one WM_USERS_SELECTED.
    EXPECT_EQ(m_usersSelected, before + 1);
}

// A press on a selected item that the system takes for a drag tells the
// parent TVN_BEGINDRAGW (with the item's data) and keeps the selection;
// otherwise the press selects the item alone.
TEST_F(TreeTest, DraggingASelectedItemTellsTheParentInsteadOfSelecting) {
    struct Case {
        const char* name;
        bool drag;             // the system's answer
        bool pressSelected;    // on a selected item, or on another
        DWORD extraStyle;
        int asked;             // drag detections
        bool begins;           // TVN_BEGINDRAGW
    };
    // With drag-and-drop turned off, or a press on an item that is not selected, the system is
    // never asked about a drag.
    const Case cases[] = {
        {"dragged", true, true, 0, 1, true},
        {"not dragged", false, true, 0, 1, false},
        {"dragging turned off", true, true, TVS_DISABLEDRAGDROP, 0, false},
        {"an item not selected", true, false, 0, 0, false},
    };
    const HTREEITEM a = Insert(L"alice");
    const HTREEITEM b = Insert(L"bob");
    const HTREEITEM c = Insert(L"carol");
    const LONG_PTR style = GetWindowLongPtrW(m_tree.Handle(), GWL_STYLE);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts with a and b selected and c not.
        for (HTREEITEM each : {a, b, c})
            m_tree.SelectItem(m_tree.Items().IndexOf(each), each != c, MultiSelectTree::ByOwner);
        // The extra style is added on top of the saved style and taken back after the loop.
        SetWindowLongPtrW(m_tree.Handle(), GWL_STYLE, style | static_cast<LONG_PTR>(test.extraStyle));
        m_begun.clear();
        const HTREEITEM pressed = test.pressSelected ? b : c;
        {
            winui::testing::DragDetectAnswer answer(test.drag);
            Click(pressed);
            EXPECT_EQ(answer.Asked(), test.asked);
        }
        if (test.begins) {
            ASSERT_EQ(m_begun.size(), 1u);
            EXPECT_EQ(m_begun[0].first, b);
            EXPECT_EQ(reinterpret_cast<const wchar_t*>(m_begun[0].second), std::wstring(L"bob"));
        } else {
            EXPECT_TRUE(m_begun.empty());
        }
        // Only a drag that begins keeps Alice selected; every other case selects the pressed item
        // alone.
        EXPECT_EQ(Selected(a), test.begins) << "a drag keeps the selection, a click selects one alone";
        EXPECT_TRUE(Selected(pressed));
        // Pressing b leaves c unselected; pressing c deselects b.
        EXPECT_EQ(Selected(test.pressSelected ? c : b), false);
    }
    SetWindowLongPtrW(m_tree.Handle(), GWL_STYLE, style);
}

// Other programs (and other processes) ask the tree view's own message: it
// answers the items this tree shows selected, not the tree view's caret.
TEST_F(TreeTest, TheItemStateMessageAnswersTheOwnSelection) {
    const HTREEITEM a = Insert(L"alice");
    const HTREEITEM b = Insert(L"bob");
    const HTREEITEM c = Insert(L"carol");
    m_tree.SelectItem(m_tree.Items().IndexOf(a), true, MultiSelectTree::ByOwner);
    m_tree.SelectItem(m_tree.Items().IndexOf(c), true, MultiSelectTree::ByOwner);
    auto state = [this](HTREEITEM item, UINT mask) {
        return static_cast<UINT>(SendMessageW(m_tree.Handle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
    };
    EXPECT_EQ(state(a, TVIS_SELECTED) & TVIS_SELECTED, static_cast<UINT>(TVIS_SELECTED));
    EXPECT_EQ(state(b, TVIS_SELECTED) & TVIS_SELECTED, 0u);
    EXPECT_EQ(state(c, TVIS_SELECTED) & TVIS_SELECTED, static_cast<UINT>(TVIS_SELECTED));
    // Alice is selected, but a mask without TVIS_SELECTED gives back no selected bit.
    EXPECT_EQ(state(a, TVIS_EXPANDED) & TVIS_SELECTED, 0u) << "only asked for, the bit is given";

    Click(b);
    EXPECT_EQ(state(a, TVIS_SELECTED) & TVIS_SELECTED, 0u);
    EXPECT_EQ(state(b, TVIS_SELECTED) & TVIS_SELECTED, static_cast<UINT>(TVIS_SELECTED));
    EXPECT_EQ(state(c, TVIS_SELECTED) & TVIS_SELECTED, 0u);
}

TEST_F(TreeTest, AVetoKeepsTheItemAsItWas) {
    const HTREEITEM a = Insert(L"alice");
    const HTREEITEM b = Insert(L"bob");
    m_tree.SelectItem(m_tree.Items().IndexOf(a), true, MultiSelectTree::ByOwner);
    m_veto = b;
    m_seen.clear();
    Click(b);
    EXPECT_FALSE(Selected(b));
    EXPECT_FALSE(Selected(a)) << "the other item was still deselected";
    // Bob is vetoed, so he gets only the changing notification, not the changed one; Alice's
    // deselection had already gone through.
    const std::vector<Seen> expected{{1, a, false, 1}, {2, a, false, 1}, {1, b, true, 1}};
    EXPECT_EQ(m_seen, expected);
    // A second try is vetoed again, and SelectItem hands back the parent's answer of 1.
    EXPECT_EQ(m_tree.SelectItem(m_tree.Items().IndexOf(b), true, MultiSelectTree::ByOwner), 1);
}

TEST_F(TreeTest, SpaceTogglesAndKeyReleaseSelectsTheCaretItem) {
    const HTREEITEM a = Insert(L"alice");
    const HTREEITEM b = Insert(L"bob");
    Insert(L"carol");
    SendMessageW(m_tree.Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));

    // The lParam of 1 is a repeat count of one; Space acts on the caret item, here Alice.
    SendMessageW(m_tree.Handle(), WM_CHAR, L' ', 1);
    EXPECT_TRUE(Selected(a));
    SendMessageW(m_tree.Handle(), WM_CHAR, L' ', 1);
    EXPECT_FALSE(Selected(a)) << "Space deselects a selected item";
    // 0xC0000001 marks a key release: the transition and previous-state bits are set, with a
    // repeat count of one.
    SendMessageW(m_tree.Handle(), WM_KEYUP, VK_SPACE, 0xC0000001);
    EXPECT_TRUE(Selected(a)) << "and the release selects it again";
    // Keyboard changes are reported with action 2.
    EXPECT_EQ(m_seen.back().action, 2u);

    // Arrow keys never reach the tree view.
    SendMessageW(m_tree.Handle(), WM_KEYDOWN, VK_DOWN, 1);
    // The caret stays on Alice after a Down key press.
    EXPECT_EQ(Caret(), a);
    // Type-ahead moves the caret; the release adds that item.
    SendMessageW(m_tree.Handle(), WM_CHAR, L'b', 1);
    // Typing 'b' moves the caret to Bob by type-ahead; the release then adds Bob without dropping
    // Alice.
    SendMessageW(m_tree.Handle(), WM_KEYUP, 'B', 0xC0000001);
    EXPECT_EQ(Caret(), b);
    EXPECT_TRUE(Selected(a));
    EXPECT_TRUE(Selected(b));
}

TEST_F(TreeTest, PathsNeverRunTogetherAndGoWithTheirItems) {
    const HTREEITEM ab = Insert(L"ab");
    const HTREEITEM a = Insert(L"a");
    const HTREEITEM abC = Insert(L"c", ab);
    const HTREEITEM aBc = Insert(L"bc", a);
    const std::wstring abText = L"ab";
    const std::wstring aText = L"a";
    // "ab"+"c" and "a"+"bc" would both read "abc" if simply joined; the NUL between parent and
    // child keeps the two keys apart.
    EXPECT_EQ(m_tree.Items().ItemOfPath(TreeItemPath(&abText, L"c")), abC);
    EXPECT_EQ(m_tree.Items().ItemOfPath(TreeItemPath(&aText, L"bc")), aBc);
    // A root item's key is its text alone.
    EXPECT_EQ(m_tree.Items().ItemOfPath(L"ab"), ab);

    SendMessageW(m_tree.Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(ab));
    // Deleting "ab" also removes its child's key and index.
    EXPECT_EQ(m_tree.Items().ItemOfPath(TreeItemPath(&abText, L"c")), nullptr) << "the child went with it";
    EXPECT_EQ(m_tree.Items().ItemOfPath(L"ab"), nullptr);
    EXPECT_EQ(m_tree.Items().ItemOfPath(TreeItemPath(&aText, L"bc")), aBc);
    EXPECT_EQ(m_tree.Items().IndexOf(abC), -1);
    EXPECT_EQ(m_tree.Items().Count(), 2);
    // What remains is "a" and its child "bc": two items, two keys.
    EXPECT_EQ(m_tree.Items().PathCount(), 2u);

    // Deleting TVI_ROOT removes every item, and both counts fall to zero.
    SendMessageW(m_tree.Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(m_tree.Items().Count(), 0);
    EXPECT_EQ(m_tree.Items().PathCount(), 0u);
}

}  // namespace
