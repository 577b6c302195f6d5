// The history window's port with the real window, on the populated history
// (see PopulatedHistory.h): opened and closed through the port, its caches
// stay for the next window.
#include <gtest/gtest.h>

#include <memory>

#include "FakeMessenger.h"
#include "HistoryCache.h"
#include "IniFile.h"
#include "PumpingWait.h"
#include "SettingsKeys.h"
#include "StoreTestSupport.h"
#include "TempDir.h"
#include "ViewerHistoryPort.h"

namespace {

// A shown top-level window of the thread, or null.
HWND ShownWindowOf(DWORD thread) {
    HWND found = nullptr;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM context) -> BOOL {
            if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
            *reinterpret_cast<HWND*>(context) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Serves this thread's messages until the window's thread shows its window
// (bounded).
HWND WaitForWindow(HANDLE thread) {
    const DWORD id = GetThreadId(thread);
    const ULONGLONG end = GetTickCount64() + 30000;
    while (GetTickCount64() < end) {
        if (HWND window = ShownWindowOf(id)) return window;
        if (winui::WaitPumping({thread}, 20) == WAIT_OBJECT_0) return nullptr;  // ended without one
    }
    return nullptr;
}

class ViewerHistoryPortWindowTest : public testing::Test {
protected:
    // The window's settings file in a test folder.
    void SetUp() override {
        ForgetPluginSettingsPath();
        IniFile(IniFile::PluginSettings, folder.Path())
            .WriteString(settings::HistoryApplication::Section, settings::HistoryApplication::SettingsPath,
                         folder.Path());
    }
    void TearDown() override { ForgetPluginSettingsPath(); }

    ShowHistoryParams Params() const { return {std::wstring(KELVARIN_BIN_DIR) + L"\\", history.Path(), L"me", {}}; }

    statementstest::OpenedHistory history;
    testsupport::TempDir folder;
    fakemessenger::Ptr<fakemessenger::FakeSkype> skype = fakemessenger::MakeSkype(L"me");
};

TEST_F(ViewerHistoryPortWindowTest, TheWindowOpensAndClosesThroughThePortAndItsCachesStay) {
    auto port = std::make_unique<ViewerHistoryPort>(skype.Get(), TheHistoryWindow());
    HANDLE first = port->Start(Params());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(WaitForWindow(first), nullptr) << "the history window did not show";
    HistoryCache* cache = port->Cache();
    ASSERT_NE(cache, nullptr);

    port->RequestClose();
    ASSERT_EQ(winui::WaitPumping({first}, 30000), WAIT_OBJECT_0) << "the window's thread did not end";
    CloseHandle(first);
    EXPECT_FALSE(TheHistoryWindow().IsOpen());
    // The caches outlive the window, and the next window gets the same ones.
    EXPECT_EQ(port->Cache(), cache);
    EXPECT_EQ(cache->GetShownIdentity(), L"me");
    EXPECT_FALSE(port->Names().GetConversationIdentities().empty());

    HANDLE second = port->Start(Params());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(WaitForWindow(second), nullptr) << "the second window did not show";
    // The port going away closes the window that shows its caches first.
    port.reset();
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    CloseHandle(second);
}

}  // namespace
