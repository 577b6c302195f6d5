/*
 * Drives MessageMap through real windows and SendMessageW, checking the LRESULT each message comes
 * back with. The cases cover the order entries are tried in, command and notification matching, a
 * handler that declines, and chaining to another map and to a base class. They also cover
 * reflection of control messages to a child window, forwarding to a parent, and handlers that
 * throw. Maps are filled before their windows are created.
 */
#include "MessageMap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "SeamFakes.h"
#include "TestWindows.h"
#include "WindowMessages.h"

namespace {

using winui::Message;
using winui::MessageMap;
using winui::testing::MapWindow;

// A window whose base class answers one message itself; the derived map
// comes first and chains to it at its end.
class BaseWindow : public MapWindow {
protected:
    // Answers WM_APP + 3 with 51 and nothing else, so a 51 shows that the derived map's last chain
    // entry reached it.
    bool ProcessMessage(Message& message) override {
        if (message.message != WM_APP + 3) return false;
        message.result = 51;
        return true;
    }
};

class DerivedWindow : public BaseWindow {
public:
    MessageMap derivedMap;
    // ProcessMessage is protected, so this lets the map's closing Chain entry call the base's
    // handling.
    bool BaseProcess(Message& m) { return BaseWindow::ProcessMessage(m); }

protected:
    bool ProcessMessage(Message& message) override { return derivedMap.Dispatch(message); }
};

// The header lives on the stack, which works because SendMessageW to a window of this thread
// returns only after the message is handled. The id goes in wParam as well as in idFrom.
LRESULT Notify(HWND window, UINT_PTR id, int code, HWND from = nullptr) {
    NMHDR header{from, id, static_cast<UINT>(code)};
    return SendMessageW(window, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
}

TEST(MessageMap, DispatchesByMessageCommandAndNotifyInOrderAndChains) {
    const UINT registered = RegisterWindowMessageW(L"WinuiTestRegisteredMessage");
    MessageMap chained;
    chained.On(WM_APP + 2, [](Message&) -> LRESULT { return 41; });

    DerivedWindow window;
    window.derivedMap.On(WM_APP + 1, [](Message&) -> LRESULT { return 11; })
        .On(registered, [](Message&) -> LRESULT { return 12; })
        .OnCommand(100, [](Message&) -> LRESULT { return 21; })
        .OnCommand(101, [](Message&) -> LRESULT { return 22; }, 5)
        .OnCommandCode(7, [](Message& m) -> LRESULT { return 2300 + m.CommandId(); })
        .OnNotify(static_cast<UINT>(-5), [](Message&) -> LRESULT { return 31; }, 3)
        .OnNotify(static_cast<UINT>(-6), [](Message& m) -> LRESULT { return 3200 + m.Notify()->idFrom; })
        .On(WM_APP + 2, [](Message& m) -> LRESULT {
            m.handled = false;  // declines: the chained map answers
            return 99;
        })
        .Chain(chained)
        .On(WM_APP + 1, [](Message&) -> LRESULT { return 98; })  // never reached: the first entry wins
        .Chain([&window](Message& m) { return window.BaseProcess(m); });
    ASSERT_TRUE(window.CreateMessageOnly());
    HWND hwnd = window.Handle();

    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LRESULT expected;
    };
    // Traced through the entries: MAKEWPARAM(101, 7) misses id 100 and the code-5 entry for 101,
    // then meets OnCommandCode(7) for 2300 + 101 = 2401. MAKEWPARAM(101, 6) matches nothing, and
    // neither chain knows WM_COMMAND, so the default procedure answers 0.
    const Case cases[] = {
        {"by message", WM_APP + 1, 0, 11},
        {"registered message", registered, 0, 12},
        {"command id, any code", WM_COMMAND, MAKEWPARAM(100, 9), 21},
        {"command id and code", WM_COMMAND, MAKEWPARAM(101, 5), 22},
        {"command id, other code falls to the code entry", WM_COMMAND, MAKEWPARAM(101, 7), 2401},
        {"command id, unknown code goes to default", WM_COMMAND, MAKEWPARAM(101, 6), 0},
        {"declined, then chained map", WM_APP + 2, 0, 41},
        {"chained to the base class", WM_APP + 3, 0, 51},
        {"nobody: default procedure", WM_APP + 4, 0, 0},
        {"a plug-in message without a handler: default procedure", wm::WM_GOTO_BOOKMARK, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SendMessageW(hwnd, c.message, c.wParam, 0), c.expected) << c.name;

    EXPECT_EQ(Notify(hwnd, 3, -5), 31) << "notify by code and sender";
    // Id 4 fails the sender check of the -5 entry and the code check of the -6 entry, so nothing
    // answers.
    EXPECT_EQ(Notify(hwnd, 4, -5), 0) << "notify from another sender";
    // The -6 entry has no sender filter: 3200 + idFrom 8 = 3208.
    EXPECT_EQ(Notify(hwnd, 8, -6), 3208) << "notify by code from any sender";

    // The default procedure really runs for what nobody handles.
    SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc"));
    // The map has no WM_SETTEXT entry, so only the default procedure could have stored the three
    // characters.
    EXPECT_EQ(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0), 3);
}

TEST(MessageMap, ReflectsControlMessagesBackToOurChildOnly) {
    MapWindow parent;
    // Reflection is tried before the parent's own WM_NOTIFY entry; an answer of 5 shows that
    // nothing was reflected.
    parent.map.ReflectNotifications().On(WM_NOTIFY, [](Message&) -> LRESULT { return 5; });
    ASSERT_TRUE(parent.CreateTopLevel());

    MapWindow child;
    child.map.OnReflectedNotify(static_cast<UINT>(-12), [](Message& m) -> LRESULT {
        return m.message == winui::REFLECTED_BASE + WM_NOTIFY ? 77 : -1;
    });
    child.map.OnReflectedCommand(BN_CLICKED, [](Message& m) -> LRESULT { return 1000 + m.CommandId(); });
    winui::WindowClassTraits traits;
    traits.name = L"WinuiTestChild";
    ASSERT_TRUE(child.Create(traits, parent.Handle(), L"", WS_CHILD | WS_VISIBLE, 0, nullptr, 42));
    // A BUTTON made directly rather than through a map window, with id 43.
    HWND plain = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 0, 0, 10, 10, parent.Handle(),
                                 reinterpret_cast<HMENU>(43), nullptr, nullptr);
    ASSERT_TRUE(plain);

    EXPECT_EQ(Notify(parent.Handle(), 42, -12, child.Handle()), 77) << "notification reflected to our child";
    // The child has no -13 entry, yet the parent's entry answering 5 is not reached: reflection to
    // our child counts as handled.
    EXPECT_EQ(Notify(parent.Handle(), 42, -13, child.Handle()), 0)
        << "reflected but unhandled: the child's default answers the original message";
    EXPECT_EQ(Notify(parent.Handle(), 43, -12, plain), 5) << "a plain control is not ours: the parent's map goes on";
    // WM_COMMAND names its control in lParam; the child answers 1000 + id 42.
    EXPECT_EQ(SendMessageW(parent.Handle(), WM_COMMAND, MAKEWPARAM(42, BN_CLICKED),
                           reinterpret_cast<LPARAM>(child.Handle())),
              1042)
        << "command reflected";
    EXPECT_EQ(Notify(parent.Handle(), 0, -12, nullptr), 5) << "no sender: nothing to reflect to";
}

TEST(MessageMap, ForwardsNotificationsToTheParent) {
    MapWindow top;
    top.map.OnNotify(static_cast<UINT>(-20), [](Message& m) -> LRESULT { return 600 + m.Notify()->idFrom; });
    ASSERT_TRUE(top.CreateTopLevel());
    MapWindow middle;
    middle.map.ForwardNotifications();
    winui::WindowClassTraits traits;
    traits.name = L"WinuiTestMiddle";
    ASSERT_TRUE(middle.Create(traits, top.Handle(), L"", WS_CHILD));
    // Middle has no handler of its own; top answers 600 + idFrom 7.
    EXPECT_EQ(Notify(middle.Handle(), 7, -20), 607);
}

TEST(MessageMap, AThrowingHandlerIsTracedAndAnsweredByDefault) {
    // Captures debug output from here on, before any handler throws.
    testsupport::CapturedDebugOutput debug;
    MapWindow window;
    window.map.On(WM_SETTEXT, [](Message&) -> LRESULT { throw std::runtime_error("settext boom"); })
        .On(WM_APP + 1, [](Message&) -> LRESULT { throw 5; })
        .On(WM_APP + 2, [](Message&) -> LRESULT { return 8; });
    ASSERT_TRUE(window.CreateMessageOnly());

    EXPECT_TRUE(SendMessageW(window.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"kept")));
    wchar_t text[16] = {};
    GetWindowTextW(window.Handle(), text, 16);
    EXPECT_STREQ(text, L"kept") << "the default procedure answered the message";
    // A thrown value that is not a std::exception also ends with the message answered 0.
    EXPECT_EQ(SendMessageW(window.Handle(), WM_APP + 1, 0, 0), 0);
    EXPECT_EQ(SendMessageW(window.Handle(), WM_APP + 2, 0, 0), 8) << "the window keeps working";
    EXPECT_TRUE(debug.Contains(L"settext boom"));
    EXPECT_TRUE(debug.Contains(L"unknown exception"));
}

}  // namespace
