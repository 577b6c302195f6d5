/*
 * Tests the link opener's accept rule, the About dialog's contents and link clicks, and that
 * running the dialog many times keeps the process's GDI object count flat. A shell-open recorder
 * captures what each call would open.
 */
#include "AboutDialog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogDismisser.h"
#include "ProductLinks.h"
#include "UiTesting.h"
#include "ViewerWindowResources.h"

namespace {

using winui::testing::DialogDismisser;

DWORD GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

TEST(ProductLinks, OnlyWebAndMailTargetsOpen) {
    winui::testing::ShellOpenRecorder recorder;
    struct Case {
        const wchar_t* target;
        bool opens;
    };
    // Only lowercase https with a host and mailto targets open; plain http, file paths, a bare
    // scheme and upper-case HTTPS are refused and never reach the recorder.
    for (const Case& c : {Case{L"https://kelvarin.example/", true}, Case{L"mailto:someone@example.org", true},
                          Case{L"http://kelvarin.example/", false}, Case{L"file:///C:/Windows/notepad.exe", false},
                          Case{L"C:\\Windows\\system32\\cmd.exe", false}, Case{L"https://", false},
                          Case{L"HTTPS://kelvarin.example/", false}})
        EXPECT_EQ(product_links::Open(nullptr, c.target), c.opens) << testing::PrintToString(std::wstring(c.target));
    EXPECT_EQ(recorder.Opened(),
              (std::vector<std::wstring>{L"https://kelvarin.example/", L"mailto:someone@example.org"}));
}

TEST(AboutDialog, ShowsTheVersionAndOpensItsLinks) {
    winui::testing::ShellOpenRecorder recorder;
    std::wstring version;
    int step = 0;
    DialogDismisser dismisser([&](HWND dialog) {
        version = winui::testing::DialogItemText(dialog, IDC_ABOUT_VERSION);
        // A click on each link, then close.
        if (step < 2) {
            HWND link = GetDlgItem(dialog, step == 0 ? IDC_ABOUT_WEB : IDC_ABOUT_MAIL);
            // A button down and up at client point (2, 2) makes a click on the link.
            SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
            ++step;
            return DialogDismisser::Step::Wait();
        }
        return DialogDismisser::Step::Command(IDCANCEL);
    });
    AboutDialog about;
    EXPECT_EQ(about.Run(nullptr), IDCANCEL);
    EXPECT_FALSE(dismisser.GaveUp());
    EXPECT_EQ(version, L"version 2.1.0.1123");
    EXPECT_EQ(recorder.Opened(), (std::vector<std::wstring>{product_links::kWebsite,
                                                             std::wstring(L"mailto:") + product_links::kSupportMail}));
}

TEST(AboutDialog, RepeatedRunsKeepNoDrawingObjects) {
    // One dismisser per run: each closes its dialog after painting it.
    auto runOnce = [] {
        DialogDismisser dismisser([](HWND dialog) {
            // Forces a synchronous paint so PaintPicture runs, and allocates its memory DC, before
            // the dialog closes.
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            return DialogDismisser::Step::Command(IDCANCEL);
        });
        AboutDialog about;
        return about.Run(nullptr);
    };
    EXPECT_EQ(runOnce(), IDCANCEL);
    // Measured after one warm-up run so that one-time allocations are not counted; 50 more runs
    // may add at most 2 objects.
    const DWORD before = GdiObjects();
    for (int i = 0; i < 50; ++i) ASSERT_EQ(runOnce(), IDCANCEL) << i;
    EXPECT_LE(GdiObjects(), before + 2) << "picture, fonts and DCs are freed with each dialog";
}

}  // namespace
