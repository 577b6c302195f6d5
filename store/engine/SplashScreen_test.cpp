/*
 * Tests SplashScreen with GDI+ running and the picture file from the binaries folder.
 * SplashWindows lists this process's top-level windows of the splash class. That is how the tests
 * check a window's size, style, visibility and one painted pixel against the picture.
 * SplashDuringUpgrade hooks the query observer and takes a snapshot of the splash windows when the
 * statement that creates the Messages table runs. This shows whether a splash is up during an
 * upgrade and whether it stays away while a damaged history is replaced.
 */
#include "SplashScreen.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "GdiplusSession.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "QueryRunner.h"
#include "SalvageThread.h"
#include "SchemaUpgrade.h"
#include "SeamFakes.h"
#include "StoreSeams.h"
#include "TempDir.h"

namespace {

std::wstring PicturePath() { return enginetest::BinFolder() + L"splash.png"; }

// Width and height from the picture file's own header.
SIZE PictureSize() {
    // The width and height are the big-endian 32-bit values at bytes 16 and 20; for example, 00 00
    // 01 90 gives 400.
    const std::string bytes = testsupport::ReadFileBytes(PicturePath());
    EXPECT_GE(bytes.size(), 24u);
    auto big = [&](size_t at) {
        return static_cast<LONG>(static_cast<unsigned char>(bytes[at]) << 24 |
                                 static_cast<unsigned char>(bytes[at + 1]) << 16 |
                                 static_cast<unsigned char>(bytes[at + 2]) << 8 |
                                 static_cast<unsigned char>(bytes[at + 3]));
    };
    // A file shorter than 24 bytes gives a size of zero, which the caller's ASSERT_GT rejects.
    return bytes.size() >= 24 ? SIZE{big(16), big(20)} : SIZE{};
}

struct SplashWindow {
    HWND window;
    SIZE size;
    bool visible;
};

// Every top-level splash window of this process as it is now.
std::vector<SplashWindow> SplashWindows() {
    std::vector<SplashWindow> found;
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            wchar_t name[32] = {};
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            // Windows of other processes are skipped, so splash windows from tests running in
            // parallel are not counted.
            if (process == GetCurrentProcessId() && GetClassNameW(window, name, 32) &&
                std::wstring(name) == L"SplashWnd") {
                RECT rect{};
                GetWindowRect(window, &rect);
                reinterpret_cast<std::vector<SplashWindow>*>(context)->push_back(
                    {window, SIZE{rect.right - rect.left, rect.bottom - rect.top}, IsWindowVisible(window) != FALSE});
            }
            // Returning TRUE goes on to the next window, so every window is checked.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A window counts only if it is shown and has both a width and a height above zero.
bool VisibleWithArea(const SplashWindow& window) {
    return window.visible && window.size.cx > 0 && window.size.cy > 0;
}

TEST(SplashScreen, ShowsThePictureUntilStopped) {
    GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.Started());
    const SIZE size = PictureSize();
    ASSERT_GT(size.cx, 0);
    Gdiplus::Bitmap reference(PicturePath().c_str());
    SplashScreen splash(std::make_unique<Gdiplus::Image>(PicturePath().c_str()));

    splash.Start();
    splash.Start();  // a second start only nudges the running thread
    const auto windows = SplashWindows();
    // The second Start made no second window.
    ASSERT_EQ(windows.size(), 1u);
    const HWND window = windows[0].window;
    EXPECT_TRUE(windows[0].visible);
    EXPECT_EQ(windows[0].size.cx, size.cx);
    EXPECT_EQ(windows[0].size.cy, size.cy);
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & WS_POPUP, WS_POPUP);
    // The title was left empty, so the window is a tool window.
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);

    // Paint now (the window's thread handles it) and read back a pixel of
    // the picture from the window itself: on the screen, a window of a test
    // running beside this one may lie over it.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // For example, a 400×300 picture is sampled at (200, 75).
    const int x = size.cx / 2, y = size.cy / 4;
    Gdiplus::Color expected;
    reference.GetPixel(x, y, &expected);
    HDC painted = GetDC(window);
    const COLORREF shown = GetPixel(painted, x, y);
    ReleaseDC(window, painted);
    // Only red, green and blue are compared, because the screen DC pixel carries no alpha.
    EXPECT_EQ(shown, RGB(expected.GetR(), expected.GetG(), expected.GetB()));

    splash.Stop();
    // Stop waited for the thread, so its window is already destroyed.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(SplashWindows().empty());
    splash.Stop();  // a second stop has nothing left to do
}

// Looks for the splash window while the upgrade's statements run.
class SplashDuringUpgrade {
public:
    SplashDuringUpgrade() {
        seams::SetQueryObserver([this](const std::wstring& query) {
            // The check rfind(…, 0) == 0 means the query starts with the text; other statements
            // are ignored.
            if (query.rfind(L"create table Messages", 0) != 0) return;
            m_seen = SplashWindows();
            m_ran = true;
        });
    }
    // Clears the observer so that later queries do not call into this object after it is
    // destroyed.
    ~SplashDuringUpgrade() { seams::SetQueryObserver(nullptr); }
    const std::vector<SplashWindow>& Seen() const { return m_seen; }
    bool Ran() const { return m_ran; }

private:
    std::vector<SplashWindow> m_seen;
    bool m_ran = false;
};

TEST(SplashScreen, ShowsDuringAnUpgradeAndGoesAfterIt) {
    testsupport::TempDir dir;
    SplashDuringUpgrade during;
    {
        enginetest::OpenStore store(dir.File(L"tovralin.db"));
        // The binaries folder holds the splash picture, and the store's fresh database needs an
        // upgrade.
        UpgradeHistoryDb(enginetest::BinFolder());
    }
    const SIZE size = PictureSize();
    // Exactly one splash window was up while the Messages table was made, and it has the picture's
    // size; none is left afterwards.
    ASSERT_EQ(during.Seen().size(), 1u);
    EXPECT_TRUE(VisibleWithArea(during.Seen()[0]));
    EXPECT_EQ(during.Seen()[0].size.cx, size.cx);
    EXPECT_EQ(during.Seen()[0].size.cy, size.cy);
    EXPECT_TRUE(SplashWindows().empty());
    EXPECT_EQ(testsupport::QueryHistoryValue(dir.File(L"tovralin.db"), L"select dbversion from info"), L"18");
}

TEST(SplashScreen, WithoutPictureTheUpgradeCompletesUnseen) {
    testsupport::TempDir dir;
    testsupport::TempDir noPicture;
    testsupport::FakeMessageBoxes boxes;
    SplashDuringUpgrade during;
    {
        enginetest::OpenStore store(dir.File(L"tovralin.db"));
        // This folder has no picture. Any window seen must have no visible area, and the upgrade
        // still reaches version 18 with no message box.
        UpgradeHistoryDb(noPicture.Path());
    }
    for (const auto& window : during.Seen()) EXPECT_FALSE(VisibleWithArea(window));
    EXPECT_TRUE(SplashWindows().empty());
    EXPECT_EQ(testsupport::QueryHistoryValue(dir.File(L"tovralin.db"), L"select dbversion from info"), L"18");
    EXPECT_TRUE(boxes.Calls().empty());
}

// The fresh history put in place of a damaged one is made on the thread
// whose query met the damage, often a window's: no splash holds it up.
TEST(SplashScreen, StaysAwayWhileAFreshHistoryReplacesADamagedOne) {
    testsupport::TempDir dir;
    testsupport::FakeMessageBoxes boxes;
    const std::wstring path = dir.File(L"tovralin.db");
    testsupport::CreateHistoryDb(path, 18);
    testsupport::DamageHistoryDb(path, testsupport::HistoryDamage::Text);
    // Opening does not meet the damage; the query below does, on this thread.
    OpenHistoryDb(path, enginetest::BinFolder());
    {
        SplashDuringUpgrade during;
        RunQuery(L"select count(*) from Messages", nullptr, nullptr);
        // During.Ran shows that the fresh history's Messages table was created on this thread. An
        // empty snapshot shows that no splash was up then.
        ASSERT_TRUE(during.Ran()) << "no fresh history was made";
        EXPECT_TRUE(during.Seen().empty());
    }
    // Salvage threads started by the replacement must finish before the connection closes.
    WaitForSalvageThreads();
    CloseHistoryDb();
    EXPECT_EQ(testsupport::QueryHistoryValue(path, L"select dbversion from info"), L"18");
}

}  // namespace
