// The tray window on the test's own thread, driven by its messages: the
// notification-area calls, the balloons, the open-window message, the
// menu with its recent conversations and commands.
#include "SysTrayIcon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Download.h"
#include "FakeMessenger.h"
#include "IniFile.h"
#include "PluginResources.h"
#include "PluginState.h"
#include "PopupMenu.h"
#include "ProcessWindows.h"
#include "RecentMenuState.h"
#include "SeamFakes.h"
#include "ShellTesting.h"
#include "StoreTestSupport.h"
#include "SupportRequest.h"
#include "TempDir.h"
#include "UiTesting.h"
#include "WindowMessages.h"

namespace {

using shelltest::FakePluginObjects;
using shelltest::NotificationRecorder;
using shelltest::SettingsFolder;
using winui::testing::PopupMenuPicker;
using winui::testing::PumpUntil;

// The start balloon. In BalloonTable it shows on a first run unless an update check found a newer
// version, whose balloon takes its place.
const std::wstring kStarted = L"Kelvarin is started.\nFind Kelvarin icon in system tray to open the application.";
// Registering the same name yields the same message number within the session, which is how Send
// reaches the tray's open-window handler.
const UINT kOpenWindowMessage = RegisterWindowMessageW(L"KelvarinOpenWindow");
// The log-on notice that an open request ends in when the account is not attached. It has the
// plug-in's name as caption and an information icon.
const std::wstring kLogon = L"Please, logon to Skype in order to start using the Kelvarin.";

// The test program's own module is handed to the tray, so this program must carry the icons and
// the menu the tray loads.
HINSTANCE Module() { return GetModuleHandleW(nullptr); }

// Answers every download with an update file of the given version.
class PublishedVersion {
public:
    explicit PublishedVersion(std::string version) : m_version(std::move(version)) {
        // Each download writes a file whose Update_Version element holds the given version. The
        // cases below read 9.1.2 as newer and 2.0 as not.
        SetDownloadHandler([this](const std::wstring&, const std::wstring& file, const DownloadStop&) {
            ++calls;
            testsupport::WriteFileBytes(file, "<Update_Version>" + m_version + "</Update_Version>");
            return S_OK;
        });
    }
    // Removing the handler keeps the lambda, which captures this, from outliving the object.
    ~PublishedVersion() { SetDownloadHandler({}); }
    // Raised on the download's thread and read on the test's thread, hence atomic.
    std::atomic<int> calls{0};

private:
    std::string m_version;
};

class TrayTest : public ::testing::Test {
protected:
    // The account exists before the tray so Attach can hand it over. The ASSERT stops the test if
    // the window could not be made.
    void SetUp() override {
        m_account = fakemessenger::MakeSkype(L"alice");
        m_tray = std::make_unique<SysTrayIcon>(Module());
        ASSERT_TRUE(m_tray->Created());
    }
    // The tray goes first. Then the plug-in object left in the shared state and the recent groups
    // are dropped, so no test sees another's.
    void TearDown() override {
        m_tray.reset();
        plugin_state::ExchangePluginObject(nullptr).reset();
        RecentMenuState::Instance().Clear();
    }
    // State 0 means attached. The tooltip then shows the handle in brackets after the plug-in's
    // name.
    void Attach() { m_tray->UpdateIcon(0, L"alice", m_account.Get()); }
    // The tray's own thread must pump, because the check's answer comes back as a posted message.
    void WaitForUpdateCheck() {
        ASSERT_TRUE(PumpUntil([&] { return !m_tray->UpdateCheckRunning(); })) << "the update check never answered";
    }
    // SendMessage from the window's own thread calls its procedure directly, so the tray has
    // handled the message when Send returns.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(m_tray->Window(), message, wParam, lParam);
    }

    SettingsFolder m_settings;
    NotificationRecorder m_shell;
    FakePluginObjects m_objects;
    testsupport::FakeMessageBoxes m_boxes;
    fakemessenger::Ptr<fakemessenger::FakeSkype> m_account;
    std::unique_ptr<SysTrayIcon> m_tray;
};

TEST_F(TrayTest, WindowIsFoundByItsClassAndTitle) {
    // Among this program's windows: a host beside it may show one alike.
    EXPECT_EQ(testsupport::FindProcessWindow(GetCurrentProcessId(), L"KelvarinTrayIcon", L"KelvarinTrayWindow"),
              m_tray->Window());
    // The process-wide lookup finds the same window.
    EXPECT_EQ(SysTrayIcon::Current(), m_tray->Window());
    // The window only receives messages and is never shown.
    EXPECT_FALSE(IsWindowVisible(m_tray->Window()));
}

TEST_F(TrayTest, MenuImageListHoldsOneWholeImage) {
    ASSERT_NE(m_tray->MenuImages(), nullptr);
    // The image list holds a single 16 by 16 image.
    EXPECT_EQ(ImageList_GetImageCount(m_tray->MenuImages()), 1);
    int width = 0, height = 0;
    ImageList_GetIconSize(m_tray->MenuImages(), &width, &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
}

TEST_F(TrayTest, IconIsAddedThenModifiedThenDeleted) {
    m_settings.SetCheckUpdates(false);
    // The first attach adds the icon, the second only modifies it, and state 1 deletes it: three
    // calls in that order.
    Attach();
    Attach();
    m_tray->UpdateIcon(1, L"", nullptr);
    EXPECT_EQ(m_shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_DELETE}));
    const auto calls = m_shell.Calls();
    for (const auto& call : calls) {
        // The version-2 record size, so the shell also reads the balloon fields.
        EXPECT_EQ(call.data.cbSize, 952u);
        EXPECT_EQ(call.data.hWnd, m_tray->Window());
        // Every call names the same icon id and callback message, so the shell treats them as one
        // icon.
        EXPECT_EQ(call.data.uID, 212u);
        EXPECT_EQ(call.data.uCallbackMessage, 1025u);
    }
    EXPECT_STREQ(calls[0].data.szTip, L"Kelvarin(alice)");
    EXPECT_NE(calls[0].data.hIcon, nullptr);
    // The second attach made no second object: one made, one deleted.
    EXPECT_EQ(m_objects.What(), (std::vector<std::wstring>{L"made", L"deleted"}))
        << "one plug-in object while attached, gone when not";
}

TEST_F(TrayTest, LongUserHandleIsCutInTheTooltip) {
    m_settings.SetCheckUpdates(false);
    m_tray->UpdateIcon(0, std::wstring(200, L'u'), m_account.Get());
    ASSERT_EQ(m_shell.Count(), 1u);
    const std::wstring tip = m_shell.Calls()[0].data.szTip;
    // The tooltip field takes 127 characters. The prefix up to the opening bracket is 9 of them,
    // which leaves 118 'u's and no closing bracket.
    EXPECT_EQ(tip, L"Kelvarin(" + std::wstring(127 - 9, L'u'));
}

TEST_F(TrayTest, BalloonTable) {
    // Eight cases. With checks on and a newer version, the update balloon shows. Otherwise a first
    // run gives the start balloon, and any other case gives none.
    struct Case {
        bool checkUpdates;
        bool newer;
        bool firstRun;
        std::wstring balloon;  // empty: none
    } cases[] = {
        {true, true, true, L"Kelvarin v9.1.2 is now available."},
        {true, true, false, L"Kelvarin v9.1.2 is now available."},
        {true, false, true, kStarted},
        {true, false, false, L""},
        {false, true, true, kStarted},
        {false, true, false, L""},
        {false, false, true, kStarted},
        {false, false, false, L""},
    };
    // One tray through the whole table, so a balloon of one case would show
    // up again in a later one if its text stayed.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "updates " << c.checkUpdates << " newer " << c.newer << " first run "
                                        << c.firstRun);
        m_settings.SetCheckUpdates(c.checkUpdates);
        m_settings.SetFirstRun(c.firstRun);
        // Each case publishes its own version. The handler is removed when the iteration ends.
        PublishedVersion published(c.newer ? "9.1.2" : "2.0");
        // Only the calls of this case are looked at, counted from here.
        const size_t from = m_shell.Count();
        Attach();
        WaitForUpdateCheck();
        // With checks off, no download is made at all.
        EXPECT_EQ(published.calls.load(), c.checkUpdates ? 1 : 0) << "downloads only when asked to";
        const auto calls = m_shell.Calls();
        std::vector<std::wstring> balloons;
        for (size_t i = from; i < calls.size(); ++i) {
            // An empty szInfo means the call carried no balloon.
            if (!calls[i].data.szInfo[0]) continue;
            balloons.push_back(calls[i].data.szInfo);
            EXPECT_EQ(calls[i].data.dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
        }
        if (c.balloon.empty()) {
            EXPECT_TRUE(balloons.empty()) << "a balloon where none is wanted";
        } else {
            EXPECT_EQ(balloons, std::vector<std::wstring>{c.balloon});
        }
        // Detaching ends each case, so the next Attach adds the icon afresh under a new
        // generation.
        m_tray->UpdateIcon(1, L"", nullptr);
    }
}

TEST_F(TrayTest, BlockedDownloadLeavesTheTrayAnswering) {
    m_settings.SetCheckUpdates(true);
    m_settings.SetFirstRun(false);
    // A manual-reset event, not yet set, holds the download inside the handler until the test
    // releases it.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> entered{false};
    SetDownloadHandler([&](const std::wstring&, const std::wstring& file, const DownloadStop&) {
        entered = true;
        // The 60-second bound keeps a failing test from hanging for good.
        WaitForSingleObject(release, 60000);
        testsupport::WriteFileBytes(file, "<Update_Version>3.0</Update_Version>");
        return S_OK;
    });
    Attach();
    // Waits until the download has started, so the check is known to be running.
    ASSERT_TRUE(PumpUntil([&] { return entered.load(); }));
    // Another thread's message is served while the download hangs.
    std::atomic<bool> answered{false};
    std::thread other([&] {
        DWORD_PTR result = 0;
        // This returns nonzero only if the tray's thread served WM_NULL, which it does while that
        // thread pumps below.
        answered = SendMessageTimeoutW(m_tray->Window(), WM_NULL, 0, 0, SMTO_BLOCK, 20000, &result) != 0;
    });
    // The tray's thread keeps pumping here. A download running on it would leave the send
    // unanswered until its time-out.
    PumpUntil([&] { return answered.load(); }, 20000);
    other.join();
    EXPECT_TRUE(answered.load());
    // The answer is still awaited while the download hangs.
    EXPECT_TRUE(m_tray->UpdateCheckRunning());
    SetEvent(release);
    WaitForUpdateCheck();
    SetDownloadHandler({});
    CloseHandle(release);
    const auto calls = m_shell.Calls();
    // The add carries no balloon because first run is off. The one modify carries the update
    // balloon once the check answers.
    ASSERT_EQ(m_shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
    EXPECT_STREQ(calls[0].data.szInfo, L"");
    EXPECT_STREQ(calls[1].data.szInfo, L"Kelvarin v3.0 is now available.");
}

TEST_F(TrayTest, TrayStopsWaitingForAHungCheckAtItsTimeOut) {
    m_settings.SetCheckUpdates(true);
    m_settings.SetFirstRun(true);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> entered{false};
    std::atomic<bool> stopped{false};
    // Once released, the handler records whether its stop is due and then fails as an aborted
    // download.
    SetDownloadHandler([&](const std::wstring&, const std::wstring&, const DownloadStop& stop) {
        entered = true;
        WaitForSingleObject(release, 60000);
        stopped = stop.Due();
        return E_ABORT;
    });
    Attach();
    ASSERT_TRUE(PumpUntil([&] { return entered.load(); }));
    // Timer 2 is the 30-second time-out; sent here instead of waited for.
    Send(WM_TIMER, SysTrayIcon::kUpdateTimer);
    // The time-out ends the wait at once, before the download has returned.
    EXPECT_FALSE(m_tray->UpdateCheckRunning());
    SetEvent(release);
    // The download is released only now, so Due() shows whether the time-out asked it to stop.
    PumpUntil([&] { return stopped.load(); }, 10000);
    EXPECT_TRUE(stopped.load()) << "the download was not told to stop";
    SetDownloadHandler({});
    CloseHandle(release);
    const auto calls = m_shell.Calls();
    // After the time-out, the modify still brings the first-run balloon.
    ASSERT_EQ(m_shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
    EXPECT_EQ(std::wstring(calls[1].data.szInfo), kStarted) << "no newer version known: the start balloon";
}

TEST_F(TrayTest, OpenWindowMessageAndOpenCommand) {
    m_settings.SetCheckUpdates(false);
    // A left click while not attached gives the not-attached box, with an empty caption.
    Send(wm::WM_TRAY_NOTIFY, 212, WM_LBUTTONDOWN);
    Send(kOpenWindowMessage);
    // The log-on notice comes from the process's boxes, on their own thread.
    ASSERT_TRUE(PumpUntil([&] { return m_boxes.Calls().size() == 2; })) << "the log-on notice never came";
    auto boxes = m_boxes.Calls();
    EXPECT_EQ(boxes[0].text, L"Skype is not attached");
    EXPECT_EQ(boxes[0].caption, L"");
    EXPECT_EQ(boxes[1].text, kLogon);
    EXPECT_EQ(boxes[1].caption, L"Kelvarin");
    EXPECT_EQ(boxes[1].flags, static_cast<UINT>(MB_ICONINFORMATION));

    Attach();
    // Once attached, the open message and a left click each open the window. Mouse movement does
    // nothing, and no further box appears.
    Send(kOpenWindowMessage);
    Send(wm::WM_TRAY_NOTIFY, 212, WM_LBUTTONDOWN);
    Send(wm::WM_TRAY_NOTIFY, 212, WM_MOUSEMOVE);
    EXPECT_EQ(m_boxes.Calls().size(), 2u);
    EXPECT_EQ(m_objects.What(), (std::vector<std::wstring>{L"made", L"open:", L"open:"}));
}

// A request to open the window while the account is being attached (a
// second start racing the first: the binding's waits and the making of the
// plug-in object serve the thread's messages) waits for the outcome:
// attached, the window opens; not attached, the log-on notice.
TEST_F(TrayTest, AnOpenRequestWhileTheAccountIsAttachedWaitsForTheOutcome) {
    m_settings.SetCheckUpdates(false);
    // Making the plug-in object sends a second open request from inside UpdateIcon, as a racing
    // second start would.
    m_objects.whileMaking = [&] { Send(kOpenWindowMessage); };
    m_tray->SetAttachmentSettling(true);
    // This request arrives before attachment and waits instead of bringing the log-on notice.
    Send(kOpenWindowMessage);  // before the binding found the account
    Attach();
    // Ending the settling lets the message loop answer the waiting request.
    m_tray->SetAttachmentSettling(false);
    ASSERT_TRUE(PumpUntil([&] { return m_objects.What().size() >= 2; })) << "the window asked for never opened";
    m_tray->UpdateIcon(1, L"", nullptr);
    // Two requests while attaching end in a single open.
    EXPECT_EQ(m_objects.What(), (std::vector<std::wstring>{L"made", L"open:", L"deleted"}));

    // Settling again without attaching: the waiting request ends in exactly one log-on notice, and
    // the not-attached box never shows.
    m_tray->SetAttachmentSettling(true);
    Send(kOpenWindowMessage);
    m_tray->SetAttachmentSettling(false);
    // Every box asked for so far has been shown once the boxes are idle.
    ASSERT_TRUE(PumpUntil([&] { return !m_boxes.Calls().empty() && m_tray->Notices()->Idle(); }))
        << "not attached, and never told";
    EXPECT_EQ(m_boxes.Calls()[0].text, kLogon);
    EXPECT_EQ(m_boxes.Calls().size(), 1u) << "told to log on while the account was being attached";
}

// Serves the thread's messages until WM_QUIT comes (true) or the time is up.
bool PumpUntilQuit(DWORD timeoutMs = 10000) {
    // GetTickCount64 does not wrap, so the end time stays after the start.
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < end) {
        // Sleeps up to 20 ms or until input arrives, then drains the queue. WM_QUIT is taken off
        // and reported instead of being dispatched.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return true;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return false;
}

TEST_F(TrayTest, CloseAndExitPostQuit) {
    // WM_CLOSE returns 1 and posts a quit but leaves the window standing, so the same tray still
    // serves the right click below.
    EXPECT_EQ(Send(WM_CLOSE), 1);
    EXPECT_TRUE(PumpUntilQuit()) << "WM_CLOSE quits";
    // 32821 is the menu's Exit command, picked from the menu the right click opens.
    PopupMenuPicker picker(32821u);
    Send(wm::WM_TRAY_NOTIFY, 212, WM_RBUTTONDOWN);
    EXPECT_TRUE(PumpUntilQuit()) << "Exit quits";
}

TEST_F(TrayTest, MenuWhileNotAttachedAndSendFeedback) {
    winui::testing::ShellOpenRecorder opened(true);
    // 32825 is Send Feedback.
    PopupMenuPicker picker(32825u);
    Send(wm::WM_TRAY_NOTIFY, 212, WM_RBUTTONDOWN);
    PumpUntil([&] { return !opened.Opened().empty(); }, 5000);
    const auto shown = picker.Shown();
    ASSERT_EQ(shown.size(), 1u);
    std::vector<std::wstring> texts;
    for (const auto& item : shown[0]) texts.push_back(item.text);
    // Not attached and with no history, the menu has no account line and no Recent submenu.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Open", L"", L"Send Feedback", L"", L"Exit"}));
    ASSERT_EQ(opened.Opened().size(), 1u);
    EXPECT_EQ(opened.Opened()[0], SupportRequestLink()) << "opened, never launched";
}

TEST_F(TrayTest, OpenFromTheMenuWhileNotAttached) {
    // 32820 is Open. While not attached it shows the same box a left click does.
    PopupMenuPicker picker(32820u);
    Send(wm::WM_TRAY_NOTIFY, 212, WM_RBUTTONDOWN);
    PumpUntil([&] { return !m_boxes.Calls().empty(); }, 5000);
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Calls()[0].text, L"Skype is not attached");
}

TEST_F(TrayTest, ItemsAreOwnerDrawnWhileTheMenuIsOpen) {
    m_settings.SetCheckUpdates(false);
    Attach();
    struct Seen {
        int items = 0;
        int ownerDrawn = 0;
        UINT accountHeight = 0;
        UINT separatorHeight = 0;
    } seen;
    // The chooser stands in for tracking the menu. It inspects the items while the menu counts as
    // open, then picks nothing by returning 0.
    winui::SetPopupMenuChooser([&](HMENU menu, HWND owner) -> UINT {
        seen.items = GetMenuItemCount(menu);
        for (int i = 0; i < seen.items; ++i) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_ID;
            GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
            // An item without the owner-drawn type or without item data is not counted, so
            // ownerDrawn equals items only if every item has both.
            if (!(info.fType & MFT_OWNERDRAW) || !info.dwItemData) continue;
            ++seen.ownerDrawn;
            MEASUREITEMSTRUCT measure{};
            measure.CtlType = ODT_MENU;
            measure.itemID = info.wID;
            measure.itemData = info.dwItemData;
            // The tray window measures each item. 3001 is the account line.
            SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
            if (info.wID == 3001) seen.accountHeight = measure.itemHeight;
            if (info.fType & MFT_SEPARATOR) seen.separatorHeight = measure.itemHeight;
        }
        // The menu closes: every item gets its own look back.
        SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        // After the close notification the first item must have its own type back. -1 marks a
        // failure so the count check below fails.
        MENUITEMINFOW first{};
        first.cbSize = sizeof first;
        first.fMask = MIIM_FTYPE;
        GetMenuItemInfoW(menu, 0, TRUE, &first);
        if (first.fType & MFT_OWNERDRAW) seen.ownerDrawn = -1;
        return 0;
    });
    Send(wm::WM_TRAY_NOTIFY, 212, WM_RBUTTONDOWN);
    winui::SetPopupMenuChooser(nullptr);
    EXPECT_EQ(seen.items, 7) << "account, separator, Open, separator, Send Feedback, separator, Exit";
    EXPECT_EQ(seen.ownerDrawn, seen.items);
    // The account line is at least 22 pixels high, and a separator is half a menu bar's height.
    EXPECT_GE(seen.accountHeight, 22u);
    EXPECT_EQ(seen.separatorHeight, static_cast<UINT>(GetSystemMetrics(SM_CYMENU) / 2));
}

TEST_F(TrayTest, TrackedMenuIsClosedByCancelModeFromATimer) {
    // Static because the timer callbacks are plain function pointers and cannot capture.
    static HWND s_owner;
    static bool s_forced;
    static bool s_menuShown;
    s_owner = m_tray->Window();
    s_forced = false;
    s_menuShown = false;
    // Fires inside the menu's own message loop, while the menu is shown.
    const UINT_PTR cancel = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        // #32768 is the system's menu window class. Finding it visible proves the menu was open
        // when the cancel came.
        HWND menu = FindWindowW(L"#32768", nullptr);
        s_menuShown = menu && IsWindowVisible(menu);
        // WM_CANCELMODE sent to the owner must end the tracking, which lets the Send below return.
        SendMessageW(s_owner, WM_CANCELMODE, 0, 0);
    });
    // Only when the cancel did not work: ends the menu and says so.
    const UINT_PTR fallback = SetTimer(nullptr, 0, 15000, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        s_forced = true;
        EndMenu();
    });
    ASSERT_NE(cancel, 0u);
    Send(wm::WM_TRAY_NOTIFY, 212, WM_RBUTTONDOWN);
    // Both timers are killed once the menu returns, so neither fires into a later test.
    KillTimer(nullptr, cancel);
    KillTimer(nullptr, fallback);
    EXPECT_TRUE(s_menuShown) << "the right click showed no menu for the cancel to close";
    EXPECT_FALSE(s_forced) << "WM_CANCELMODE did not close the menu";
}

// A history with conversations whose newest messages are `days` back.
class RecentHistory {
public:
    struct Conversation {
        int skypeId;
        std::wstring identity;
        std::wstring displayName;
        int days;
        int secondsBack;  // within the day, to order conversations of a day
    };
    // Each conversation gets one message dated days whole days plus secondsBack seconds before
    // kNow, with the clock fixed at kNow.
    explicit RecentHistory(const std::vector<Conversation>& conversations)
        : m_history(statementstest::OpenedHistory::Content::SchemaOnly), m_clock(kNow) {
        statementstest::UseWindowsTimeZone();
        // Message ids count from 1, one per conversation, so each is unique.
        int message = 1;
        for (const auto& c : conversations) {
            m_history.Execute(L"insert into Conversations (skype_id, identity, displayname) values (" +
                              std::to_wstring(c.skypeId) + L", '" + c.identity + L"', '" + c.displayName + L"')");
            // For example, days 1 and secondsBack 0 put the message exactly 86400 seconds back.
            const long long time = kNow - static_cast<long long>(c.days) * 86400 - c.secondsBack;
            m_history.Execute(L"insert into Messages (skype_id, conv_id, skype_timestamp, body) values (" +
                              std::to_wstring(message++) + L", " + std::to_wstring(c.skypeId) + L", " +
                              std::to_wstring(time) + L", 'x')");
        }
    }
    // Noon (UTC) of a fixed day, so "days back" never meets a midnight.
    static constexpr long long kNow = 1718798400;  // 2024-06-19 12:00 UTC

private:
    statementstest::OpenedHistory m_history;
    testsupport::FixedClock m_clock;
};

std::vector<std::wstring> Texts(HMENU menu) {
    std::vector<std::wstring> out;
    for (const auto& item : winui::testing::MenuItems(menu)) out.push_back(item.text);
    return out;
}

// Position of the item with the text, -1 when none.
int PositionOf(HMENU menu, const std::wstring& text) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // Texts longer than 127 characters are cut and so never match.
        wchar_t buffer[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), buffer, 128, MF_BYPOSITION);
        if (text == buffer) return i;
    }
    return -1;
}

HMENU SubMenuNamed(HMENU menu, const std::wstring& text) {
    const int at = PositionOf(menu, text);
    // Null when the text is absent, and also when the item holds no submenu.
    return at < 0 ? nullptr : GetSubMenu(menu, at);
}

UINT ItemId(HMENU menu, const std::wstring& text) {
    const int at = PositionOf(menu, text);
    // 0 when the text is absent. For a submenu GetMenuItemID gives -1.
    return at < 0 ? 0 : GetMenuItemID(menu, at);
}

TEST_F(TrayTest, RecentMenusOnARealMenu) {
    RecentHistory history({
        {10, L"today", L"Today first", 0, 60},
        {11, L"today2", L"Also today", 0, 10},
        {12, L"yesterday", L"From yesterday", 1, 0},
        {13, L"week", L"Seven days", 7, 0},
        {14, L"eight", L"Eight days", 8, 0},
        {15, L"month", L"Thirty-one days", 31, 0},
        {16, L"year", L"A year and a day", 366, 0},
        {17, L"alice", L"Myself", 0, 30},
    });
    HMENU popup = nullptr;
    // Built with "alice" as both user and account, so her own conversation is left out.
    winui::MenuHandle menu = m_tray->Menu()->BuildMenu(L"alice", L"alice", popup);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Texts(popup),
              (std::vector<std::wstring>{L"alice", L"", L"Open", L"Recent", L"", L"Send Feedback", L"", L"Exit"}));
    EXPECT_EQ(GetMenuItemID(popup, 0), 3001u);
    // The account line is the default item yet disabled: shown in bold, never chosen.
    EXPECT_EQ(GetMenuDefaultItem(popup, FALSE, GMDI_USEDISABLED), 3001u);
    EXPECT_TRUE(GetMenuState(popup, 0, MF_BYPOSITION) & MF_DISABLED);
    HMENU recent = SubMenuNamed(popup, L"Recent");
    ASSERT_NE(recent, nullptr);
    // 0 days is Today, 1 Yesterday, 7 less than a week, 8 older than a week, and 31 older than a
    // month. The 366-day conversation falls in no group.
    EXPECT_EQ(Texts(recent), (std::vector<std::wstring>{L"Today", L"Yesterday", L"Less than 1 week ago",
                                                          L"Older than 1 week", L"Older than 1 month"}));
    EXPECT_EQ(Texts(SubMenuNamed(recent, L"Today")), (std::vector<std::wstring>{L"Also today", L"Today first"}))
        << "newest first, the own account left out";
    EXPECT_EQ(Texts(SubMenuNamed(recent, L"Less than 1 week ago")), std::vector<std::wstring>{L"Seven days"});
    EXPECT_EQ(Texts(SubMenuNamed(recent, L"Older than 1 week")), std::vector<std::wstring>{L"Eight days"});
    EXPECT_EQ(Texts(SubMenuNamed(recent, L"Older than 1 month")), std::vector<std::wstring>{L"Thirty-one days"});
}

TEST_F(TrayTest, LoadedEventOfAnotherThreadRegroupsOnTheTraysThread) {
    RecentHistory history({{10, L"bob", L"Bob", 2, 0}});
    // The thread is joined at once, so the regrouping must run later, when this thread pumps.
    std::thread([] { RequestRecentReload(false); }).join();
    ASSERT_TRUE(PumpUntil([] { return !RecentMenuState::Instance().Groups().empty(); }))
        << "the posted regrouping never ran";
    const RecentGroups groups = RecentMenuState::Instance().Groups();
    // A conversation two days back lands under group key 3.
    ASSERT_EQ(groups.count(3), 1u);
    EXPECT_EQ(groups.at(3).front().name, L"bob");
    // The newest message seen is the one 2 × 86400 seconds before kNow.
    EXPECT_EQ(RecentMenuState::Instance().NewestSeen(), RecentHistory::kNow - 2 * 86400);
}

TEST_F(TrayTest, RecentSubmenuGoesFirstWithoutOpen) {
    RecentGroups groups;
    groups[2] = {{L"bob", L"Bob", 5, 100}};
    winui::MenuHandle menu(CreatePopupMenu());
    AppendMenuW(menu.Get(), MF_STRING, 32825, L"Send Feedback");
    RecentCommands commands;
    // With no Open item to follow, Recent goes first.
    BuildRecentMenus(menu.Get(), L"alice", groups, commands);
    EXPECT_EQ(Texts(menu.Get()), (std::vector<std::wstring>{L"Recent", L"Send Feedback"}));
    EXPECT_EQ(GetMenuItemID(menu.Get(), 0), static_cast<UINT>(-1)) << "a submenu";
    // A second call with no groups adds nothing.
    BuildRecentMenus(menu.Get(), L"alice", {}, commands);
    EXPECT_EQ(GetMenuItemCount(menu.Get()), 2) << "nothing without recent conversations";
}

TEST_F(TrayTest, ConversationIdsMeetingFixedIdsOpenTheirConversation) {
    m_settings.SetCheckUpdates(false);
    Attach();
    RecentHistory history({
        {31797, L"exit-like", L"Looks like Exit", 0, 10},   // 1024 + 31797 = 32821
        {70000, L"wide", L"Beyond sixteen bits", 0, 20},    // 1024 + 70000 loses its high bits
        {1977, L"open-like", L"Looks like Open", 0, 30},    // 1024 + 1977 = 3001
    });
    // Each name is looked up in a freshly built menu, whose Today submenu holds all three.
    for (const wchar_t* name : {L"Looks like Exit", L"Beyond sixteen bits", L"Looks like Open"}) {
        HMENU popup = nullptr;
        winui::MenuHandle menu = m_tray->Menu()->BuildMenu(L"alice", L"alice", popup);
        ASSERT_NE(popup, nullptr);
        const UINT id = ItemId(SubMenuNamed(SubMenuNamed(popup, L"Recent"), L"Today"), name);
        ASSERT_NE(id, 0u) << name;
        // No conversation takes the account line's id.
        EXPECT_NE(id, 3001u);
        // The command arrives as WM_COMMAND carries it.
        Send(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
    MSG message;
    // No WM_QUIT is queued, so the id that meets Exit's never ran Exit.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "a conversation ran Exit";
    // Each command opened its own conversation, the one beyond 16 bits included.
    EXPECT_EQ(m_objects.What(), (std::vector<std::wstring>{L"made", L"open:exit-like", L"open:wide", L"open:open-like"}));
}

TEST_F(TrayTest, RealNotificationAreaTakesTheRecord) {
    // Past the recorder: the system's own call, once.
    SetNotifyIconHandler({});
    // The same owner, id and callback message as the tray uses, with a stock icon.
    TrayIconData data(m_tray->Window(), 212, 1025, LoadIconW(nullptr, IDI_APPLICATION));
    data.SetTooltip(L"Kelvarin(test)");
    // The shell accepts the 952-byte record.
    EXPECT_TRUE(NotifyIcon(NIM_ADD, data.Data()));
    // Deleted at once so no icon stays behind after the test.
    NotifyIcon(NIM_DELETE, data.Data());
}

}  // namespace
