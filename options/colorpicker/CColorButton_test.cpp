/*
 * Drives a real colour button inside a shown test window. Keys are posted to the thread's queue
 * before a click is sent, so the palette's own loop reads them. The parent records each
 * notification's code and colour. The tests check the notice order and the resulting colour for
 * Escape, picking the same or a new colour, the Automatic item, and More Colors answered with OK
 * or Cancel through the dialog hook.
 */
#include "CColorButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "ColourDialog.h"
#include "PaletteLayout.h"
#include "TestWindows.h"

namespace {

using namespace colorbutton;

// Ends a palette still open after the give-up time, so a key that never
// arrives fails the test instead of hanging it.
class PaletteSafety {
public:
    // A thread timer with no window: the palette loop dispatches its WM_TIMER, which calls Tick
    // after 10000 ms.
    PaletteSafety() { m_timer = SetTimer(nullptr, 0, 10000, &PaletteSafety::Tick); }
    ~PaletteSafety() { KillTimer(nullptr, m_timer); }
    static inline bool gaveUp = false;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        gaveUp = true;
        // Releasing the capture ends the palette loop, which runs only while the popup holds it;
        // gaveUp lets TearDown fail the test.
        ReleaseCapture();
    }
    UINT_PTR m_timer;
};

// A shown top-level window holding one colour button; it reflects the
// button's drawing and commands back to it and records its notifications.
class ColorButtonTest : public testing::Test {
protected:
    void SetUp() override {
        // Only notices from this test's button id are recorded.
        parent.map.On(WM_NOTIFY, [this](winui::Message& m) -> LRESULT {
            const auto* record = reinterpret_cast<const ColorButtonNotify*>(m.lParam);
            if (record->hdr.idFrom != kId) return 0;
            codes.push_back(record->hdr.code);
            colours.push_back(record->colour);
            return 0;
        });
        // The button relies on getting its WM_DRAWITEM and WM_COMMAND back from the parent.
        parent.map.ReflectNotifications();
        ASSERT_TRUE(parent.CreateTopLevel(L"colour button test", L"KelvarinColourButtonTest"));
        HWND raw = CreateWindowW(L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 80, 24, parent.Handle(),
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kId)), nullptr, nullptr);
        ASSERT_TRUE(button.SubclassButton(raw));
        ShowWindow(parent.Handle(), SW_SHOW);
        UpdateWindow(parent.Handle());
        // The flag is static, so it is reset for each test.
        PaletteSafety::gaveUp = false;
    }
    void TearDown() override {
        // Clears the dialog hook so one test's hook cannot answer a later dialog.
        seams::SetColourDialogHook(nullptr);
        EXPECT_FALSE(PaletteSafety::gaveUp) << "the palette did not close by itself";
    }

    // Keys reach the palette through the thread's queue, posted before the
    // click that opens it.
    void ClickWithKeys(std::initializer_list<UINT> keys) {
        // The button's handle is enough: the palette loop takes messages for every window of the
        // thread and handles WM_KEYDOWN itself.
        for (UINT key : keys) PostMessageW(button.Handle(), WM_KEYDOWN, key, 0);
        PaletteSafety safety;
        // Returns only after the palette has closed, since the click runs the palette to its end.
        SendMessageW(parent.Handle(), WM_COMMAND, MAKEWPARAM(kId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button.Handle()));
    }

    static constexpr UINT kId = 1021;
    winui::testing::MapWindow parent;
    CColorButton button;
    std::vector<UINT> codes;
    std::vector<COLORREF> colours;
};

TEST_F(ColorButtonTest, EscapeLeavesTheColourAndSaysCancelled) {
    button.SetColor(0x005500);
    ClickWithKeys({VK_DOWN, VK_ESCAPE});
    EXPECT_EQ(codes, (std::vector<UINT>{kDropDown, kCloseUp, kSelEndCancel}));
    EXPECT_EQ(button.GetColor(), 0x005500u);
}

TEST_F(ColorButtonTest, PickingTheCurrentColourChangesNothing) {
    button.SetDefaultText(L"");
    button.SetColor(0x000000);
    ClickWithKeys({VK_RIGHT, VK_RETURN});  // from no item forward: Black
    EXPECT_EQ(codes, (std::vector<UINT>{kDropDown, kCloseUp, kSelEndOk}));
    EXPECT_EQ(button.GetColor(), 0x000000u);
}

TEST_F(ColorButtonTest, PickingANewColourReportsTheChangeFirst) {
    button.SetDefaultText(L"");
    button.SetColor(0x000000);
    // Two forward moves reach the second cell; Space picks it as Return does.
    ClickWithKeys({VK_RIGHT, VK_RIGHT, VK_SPACE});
    EXPECT_EQ(codes, (std::vector<UINT>{kDropDown, kSelChange, kCloseUp, kSelEndOk}));
    EXPECT_EQ(button.GetColor(), palette::kColours[1].colour);
    ASSERT_EQ(colours.size(), 4u);
    // The second record is the kSelChange notice, carrying the new colour.
    EXPECT_EQ(colours[1], palette::kColours[1].colour);
}

TEST_F(ColorButtonTest, AutomaticIsPickedWithTheDefaultItem) {
    button.SetColor(0x000000);
    ClickWithKeys({VK_DOWN, VK_RETURN});  // from no item forward: Automatic
    EXPECT_EQ(button.GetColor(), palette::kAutomatic);
    EXPECT_EQ(codes, (std::vector<UINT>{kDropDown, kSelChange, kCloseUp, kSelEndOk}));
}

TEST_F(ColorButtonTest, MoreColoursAsksTheColourDialog) {
    struct Row {
        int command;
        std::vector<UINT> codes;
    } rows[] = {
        {IDOK, {kDropDown, kCloseUp, kSelEndOk}},
        {IDCANCEL, {kDropDown, kCloseUp, kSelEndCancel}},
    };
    for (const Row& row : rows) {
        codes.clear();
        int opened = 0;
        // The hook runs at WM_INITDIALOG and posts the row's button, so the dialog closes by
        // itself with OK or Cancel.
        seams::SetColourDialogHook([&](HWND dialog) {
            ++opened;
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(row.command, BN_CLICKED), 0);
        });
        button.SetColor(0x123456);  // in no cell
        ClickWithKeys({VK_LEFT, VK_RETURN});  // from no item backwards: More
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(codes, row.codes) << row.command;
        // With OK the dialog returns the colour it was started with; with Cancel the button keeps
        // its colour.
        EXPECT_EQ(button.GetColor(), 0x123456u) << "the dialog started from the current colour";
    }
}

}  // namespace
