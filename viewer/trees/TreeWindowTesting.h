#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AllowHistoryFlags.h"
#include "FakeMessenger.h"
#include "ISelectCtrlItem.h"
#include "SkypeInfo.h"
#include "StoreTestSupport.h"
#include "TestWindows.h"

// Shared by the trees' window tests: a hidden top-level parent that records
// the left pane's messages, a subscriber that records publications, and
// clicks on tree items.
namespace treetest {

struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Records 1227, 1229, 1237, 1239, 1241 and 1247; hands 1238 to `onRechange`
// as the left pane does.
class RecordingParent {
public:
    RecordingParent();
    HWND Handle() const { return m_window.Handle(); }
    std::vector<Sent> Received(UINT message) const;
    void Forget() { m_sent.clear(); }
    std::function<LRESULT(WPARAM, LPARAM)> onRechange;

private:
    winui::testing::MapWindow m_window;
    std::vector<Sent> m_sent;
};

class RecordingSubscriber : public ISelectCtrlItem {
public:
    void OnSelectTime(std::int64_t time) override { times.push_back(time); }
    void OnSelectItem(int messageId) override { items.push_back(messageId); }
    void OnSelectConversations(const std::vector<int>& ids, std::int64_t time) override {
        conversations.push_back({ids, time});
    }
    struct Selection {
        std::vector<int> ids;
        std::int64_t time;
    };
    std::vector<std::int64_t> times;
    std::vector<int> items;
    std::vector<Selection> conversations;
};

// A left click in the middle of the item's text, as the user makes it: the
// button's release is queued first so the tree's drag detection ends.
void ClickItem(HWND tree, HTREEITEM item);
void RightClickItem(HWND tree, HTREEITEM item);
POINT ItemCentre(HWND tree, HTREEITEM item);

// What the users tree and the left pane stand on: the populated history in
// Central European time with "today" 28 October 2024 (clock seam), and an
// account "me" whose group "Friends" holds alice and bob; its name cache
// and permissions. Tests skip unless InBerlin() (ctest sets the zone).
struct UsersWorld {
    static constexpr std::int64_t kToday = 1730113200;  // 2024-10-28 12:00 local (CET)
    UsersWorld();
    ~UsersWorld();
    UsersWorld(const UsersWorld&) = delete;
    UsersWorld& operator=(const UsersWorld&) = delete;
    bool InBerlin() const;

    statementstest::OpenedHistory history;
    fakemessenger::Ptr<fakemessenger::FakeSkype> skype;
    SkypeInfo names;
    AllowHistoryFlags flags{names};
};

// The item reached from the roots through these texts; null when one is missing.
HTREEITEM FindPath(HWND tree, const std::vector<std::wstring>& path);

// "text" per item, children indented by two blanks.
std::wstring DescribeTree(HWND tree);
// The first child (or root) with exactly this text.
HTREEITEM FindChild(HWND tree, HTREEITEM parent, const std::wstring& text);
// The image the item shows (its index in the tree's image list).
int ItemImage(HWND tree, HTREEITEM item);

}  // namespace treetest
