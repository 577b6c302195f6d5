/*
 * Test helpers for the tree windows: a hidden parent window that records the left pane's
 * notifications, clicks sent to the centre of an item, a text dump and path lookup of a tree, and
 * a fixture that pins the clock and adds one messenger group.
 */
#include "TreeWindowTesting.h"

#include "Seams.h"
#include "TreeItems.h"
#include "TreeViewControl.h"
#include "WindowMessages.h"

using namespace wm;

namespace treetest {

RecordingParent::RecordingParent() {
    // Each of these messages is stored with its parameters in arrival order and answered with 0.
    // Received filters that list and Forget empties it.
    for (UINT message : {WM_CLEAR_USER_HISTORY, WM_CLEAR_PERIOD_HISTORY, WM_GOTO_BOOKMARK, WM_USERS_SELECTED,
                         WM_UPDATE_HISTORY, WM_EXPORT_PERIOD}) {
        m_window.map.On(message, [this](winui::Message& m) {
            m_sent.push_back({m.message, m.wParam, m.lParam});
            return 0;
        });
    }
    // This message is not recorded. Its answer comes from onRechange, or is 0 while no callback is
    // set.
    m_window.map.On(WM_RECHANGE_DATE, [this](winui::Message& m) {
        return onRechange ? onRechange(m.wParam, m.lParam) : LRESULT{0};
    });
    m_window.CreateTopLevel(L"tree test parent", L"KelvarinTreeTestParent");
}

std::vector<Sent> RecordingParent::Received(UINT message) const {
    std::vector<Sent> matching;
    for (const Sent& s : m_sent)
        if (s.message == message) matching.push_back(s);
    return matching;
}

POINT ItemCentre(HWND tree, HTREEITEM item) {
    RECT r{};
    // TRUE asks for the text's rectangle only, so the point lands on the label. For example, left
    // 20, right 80, top 0 and bottom 16 give (50, 8).
    TreeView_GetItemRect(tree, item, &r, TRUE);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ClickItem(HWND tree, HTREEITEM item) {
    const POINT p = ItemCentre(tree, item);
    const LPARAM at = MAKELPARAM(p.x, p.y);
    // The release is queued before the synchronous press, so the tree's drag detection inside
    // WM_LBUTTONDOWN finds it and ends.
    PostMessageW(tree, WM_LBUTTONUP, 0, at);
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
    // Any release the press handler left queued is dispatched, so none stays behind after the
    // call.
    MSG msg;
    while (PeekMessageW(&msg, tree, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) DispatchMessageW(&msg);
}

void RightClickItem(HWND tree, HTREEITEM item) {
    const POINT p = ItemCentre(tree, item);
    const LPARAM at = MAKELPARAM(p.x, p.y);
    // Same order as ClickItem, for the right button.
    PostMessageW(tree, WM_RBUTTONUP, 0, at);
    SendMessageW(tree, WM_RBUTTONDOWN, MK_RBUTTON, at);
    MSG msg;
    while (PeekMessageW(&msg, tree, WM_RBUTTONUP, WM_RBUTTONUP, PM_REMOVE)) DispatchMessageW(&msg);
}

namespace {
void Describe(HWND tree, HTREEITEM parent, int depth, std::wstring& out) {
    for (HTREEITEM item : tree_items::Children(tree, parent)) {
        // Two blanks per level: a root gets none and its children get two.
        out += std::wstring(depth * 2, L' ') + winui::TreeViewControl(tree).ItemText(item) + L"\n";
        Describe(tree, item, depth + 1, out);
    }
}
}  // namespace

std::wstring DescribeTree(HWND tree) {
    std::wstring out;
    // A null parent lists the roots.
    Describe(tree, nullptr, 0, out);
    return out;
}

// Returns the first item whose shown text matches exactly, or null.
HTREEITEM FindChild(HWND tree, HTREEITEM parent, const std::wstring& text) {
    for (HTREEITEM item : tree_items::Children(tree, parent))
        if (winui::TreeViewControl(tree).ItemText(item) == text) return item;
    return nullptr;
}

// Members start in declaration order, so skype exists before names is built from it.
UsersWorld::UsersWorld() : skype(fakemessenger::MakeSkype(L"me")), names(skype.Get()) {
    statementstest::UseWindowsTimeZone();
    // Every "now" becomes kToday, so age labels do not depend on the real date. The destructor
    // removes the seam.
    seams::SetClock([] { return kToday; });
    skype->groups->items.emplace_back(
        fakemessenger::MakeGroup(grpCustomGroup, L"g1", L"Friends", {L"alice", L"bob"}));
}

UsersWorld::~UsersWorld() { seams::SetClock(nullptr); }

bool UsersWorld::InBerlin() const { return statementstest::IsBerlinTimeZone(); }

int ItemImage(HWND tree, HTREEITEM item) {
    TVITEMW tv{};
    tv.mask = TVIF_IMAGE;
    tv.hItem = item;
    // The mask asks for the image index only.
    TreeView_GetItem(tree, &tv);
    return tv.iImage;
}

// Each text is looked up among the children of the previous match, starting at the roots. An empty
// path returns null.
HTREEITEM FindPath(HWND tree, const std::vector<std::wstring>& path) {
    HTREEITEM item = nullptr;
    for (const std::wstring& text : path) {
        item = FindChild(tree, item, text);
        if (!item) return nullptr;
    }
    return item;
}

}  // namespace treetest
