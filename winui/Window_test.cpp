/*
 * Tests Window's life cycle: linking from the first creation message, clearing the handle and the
 * single final call on destruction, and refusing windows that are not ours. They also check that
 * the final call waits for a handler that destroyed the window, that the destructor destroys the
 * window, that a class can be unregistered and registered again, and that a subclassed edit and a
 * superclassed tree view keep their own procedures as default.
 */
#include "Window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModulePath.h"
#include "TestWindows.h"

namespace {

using winui::Message;
using winui::Window;
using winui::testing::MapWindow;

// GetClassNameW cuts the name to 63 characters plus the terminator.
std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

TEST(Window, LinksItsObjectFromTheFirstMessageToTheLast) {
    std::vector<UINT> early;
    MapWindow window;
    window.map.On(WM_GETMINMAXINFO, [&](Message& m) -> LRESULT {
        early.push_back(m.message);
        // Leaving the message unhandled lets the default procedure answer. A handled WM_NCCREATE
        // returning 0 would make the creation fail.
        m.handled = false;
        return 0;
    });
    window.map.On(WM_NCCREATE, [&](Message& m) -> LRESULT {
        early.push_back(m.message);
        m.handled = false;
        return 0;
    });
    ASSERT_TRUE(window.CreateTopLevel());
    ASSERT_GE(early.size(), 2u);
    EXPECT_EQ(early.front(), static_cast<UINT>(WM_GETMINMAXINFO)) << "seen before WM_NCCREATE";
    EXPECT_EQ(Window::FromHandle(window.Handle()), &window);
    EXPECT_EQ(GetWindowLongPtrW(window.Handle(), GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&window));

    HWND handle = window.Handle();
    // WM_NCDESTROY makes Finish unlink, so Handle turns null, and OnFinalMessage runs once at
    // depth 0.
    DestroyWindow(handle);
    EXPECT_EQ(window.Handle(), nullptr);
    EXPECT_EQ(window.finalMessages, 1);
    EXPECT_EQ(Window::FromHandle(handle), nullptr);
}

TEST(Window, ForeignWindowsAreNotTakenForOurs) {
    HWND plain = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(plain);
    // FromHandle rejects the STATIC because its procedure is not WindowProc. Subclass rejects it
    // because its user data is nonzero.
    SetWindowLongPtrW(plain, GWLP_USERDATA, 0x1234);  // someone else's link
    EXPECT_EQ(Window::FromHandle(plain), nullptr);
    MapWindow window;
    EXPECT_FALSE(window.Subclass(plain)) << "its link is taken";
    DestroyWindow(plain);
}

TEST(Window, FinalMessageWaitsForTheHandlerThatDestroyedTheWindow) {
    std::vector<std::string> order;
    MapWindow window;
    window.onFinal = [&] { order.push_back("final"); };
    window.map.On(WM_APP + 9, [&](Message& m) -> LRESULT {
        // Destroying the window inside the handler means WM_NCDESTROY arrives at depth 2, so the
        // final call comes only after this handler returns.
        DestroyWindow(m.window);
        order.push_back("handler returns");
        return 1;
    });
    ASSERT_TRUE(window.CreateMessageOnly());
    // The handler's result still comes back, although the window is already gone.
    EXPECT_EQ(SendMessageW(window.Handle(), WM_APP + 9, 0, 0), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"handler returns", "final"}));
}

TEST(Window, ObjectGoingFirstDestroysItsWindow) {
    HWND handle = nullptr;
    {
        MapWindow window;
        ASSERT_TRUE(window.CreateMessageOnly());
        handle = window.Handle();
    }
    // The destructor unlinks the window and then destroys it on this same thread.
    EXPECT_FALSE(IsWindow(handle));
}

TEST(Window, ClassRegisteredPerOpeningCanBeUnregistered) {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    for (int opening = 0; opening < 2; ++opening) {
        MapWindow popup;
        // Each pass registers the class again: unregistering in the previous pass removed the
        // cache entry as well as the system class.
        ASSERT_TRUE(popup.CreateMessageOnly(L"WinuiTestColorPicker")) << opening;
        // The system refuses while the popup exists, and the cache entry stays.
        EXPECT_FALSE(winui::UnregisterWindowClass(L"WinuiTestColorPicker", ThisModule()))
            << "a window of it still exists";
        popup.Destroy();
        EXPECT_TRUE(winui::UnregisterWindowClass(L"WinuiTestColorPicker", ThisModule()));
        EXPECT_FALSE(GetClassInfoExW(ThisModule(), L"WinuiTestColorPicker", &info));
    }
}

TEST(Window, SubclassingKeepsTheControlsOwnProcedureAsDefault) {
    HWND edit = CreateWindowExW(0, L"EDIT", L"start", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(edit);
    const LONG_PTR original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    {
        MapWindow window;
        // WM_APP + 7 is answered by the map. WM_SETTEXT is only observed and then goes on to the
        // edit's own procedure.
        window.map.On(WM_APP + 7, [](Message&) -> LRESULT { return 70; })
            .On(WM_SETTEXT, [](Message& m) -> LRESULT {
                m.handled = false;  // watch only
                return 0;
            });
        ASSERT_TRUE(window.Subclass(edit));
        // The second call fails because the object is already linked.
        EXPECT_FALSE(window.Subclass(edit)) << "once";
        EXPECT_EQ(SendMessageW(edit, WM_APP + 7, 0, 0), 70);
        SetWindowTextW(edit, L"hello!");
        EXPECT_EQ(GetWindowTextLengthW(edit), 6) << "the edit's own handling";
        EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0) > 0, true);
        EXPECT_EQ(window.Unsubclass(), edit);
        EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), original);
        // After Unsubclass the edit's own procedure answers the unknown message with 0.
        EXPECT_EQ(SendMessageW(edit, WM_APP + 7, 0, 0), 0);
        // Subclassed again and left subclassed: the object's end gives the
        // procedure back and leaves the control alive.
        ASSERT_TRUE(window.Subclass(edit));
    }
    // Destroying a subclassed object only unsubclasses, leaving the window alive with its user
    // data cleared.
    EXPECT_TRUE(IsWindow(edit));
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), original);
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_USERDATA), 0);
    DestroyWindow(edit);
}

TEST(Window, SuperclassOfTheTreeViewKeepsItsProcedure) {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_TREEVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    MapWindow parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    MapWindow tree;
    int inserts = 0;
    tree.map.On(TVM_INSERTITEMW, [&](Message& m) -> LRESULT {
        ++inserts;
        m.handled = false;
        return 0;
    });
    winui::WindowClassTraits traits;
    traits.name = L"WinuiTest_MultiSelectTree";
    // With baseClass set, the procedure and class fields come from the tree view and the other
    // traits are ignored.
    traits.baseClass = WC_TREEVIEWW;
    RECT rect{0, 0, 200, 200};
    ASSERT_TRUE(tree.Create(traits, parent.Handle(), L"", WS_CHILD | WS_VISIBLE, 0, &rect, 115));
    EXPECT_EQ(ClassOf(tree.Handle()), L"WinuiTest_MultiSelectTree");

    TVINSERTSTRUCTW item{};
    item.hParent = TVI_ROOT;
    item.hInsertAfter = TVI_LAST;
    item.item.mask = TVIF_TEXT;
    item.item.pszText = const_cast<wchar_t*>(L"first");
    EXPECT_NE(SendMessageW(tree.Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(SendMessageW(tree.Handle(), TVM_GETCOUNT, 0, 0), 1) << "the tree view's own procedure";
    // The map saw the insert, and because it left the message unhandled, the tree view's procedure
    // stored the item.
    EXPECT_EQ(inserts, 1);

    // A second window of the same class reuses the registration.
    MapWindow second;
    // The second window finds the name in the cache, so no new registration happens, and its item
    // count starts at 0.
    ASSERT_TRUE(second.Create(traits, parent.Handle(), L"", WS_CHILD, 0, &rect, 116));
    EXPECT_EQ(SendMessageW(second.Handle(), TVM_GETCOUNT, 0, 0), 0);
}

}  // namespace
