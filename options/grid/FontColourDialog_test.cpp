/*
 * Runs the Grid page on a real, shown window over a style table loaded from a settings file in a
 * fresh folder. It drives the page with synthetic list and button messages and with keys queued
 * for the colour palettes, then checks the table, a saved settings file, the preview's pixels and
 * the font dialog through its hook.
 */
#include "FontColourDialog.h"

#include <gtest/gtest.h>

#include "ColorAttributes.h"
#include "FontDialog.h"
#include "IniFile.h"
#include "OptionsResources.h"
#include "PaletteLayout.h"
#include "SettingsKeys.h"
#include "SettingsValues.h"
#include "TempDir.h"
#include "TestWindows.h"
#include "UiTesting.h"

namespace {

// The page on a shown top-level window, editing a table loaded from a
// settings file in a fresh folder.
class GridPageTest : public testing::Test {
protected:
    void SetUp() override {
        ForgetPluginSettingsPath();
        // Points the plug-in settings at the fresh folder, so the table below is loaded from a
        // settings file there.
        IniFile(IniFile::PluginSettings, folder.Path())
            .WriteString(settings::HistoryApplication::Section, settings::HistoryApplication::SettingsPath,
                         folder.Path());
        IniFile file(IniFile::ApplicationSettings, L"");
        styles.Load(file);
        ASSERT_TRUE(owner.CreateTopLevel(L"grid page test", L"KelvarinGridPageTest"));
        // The window is sized, shown and painted, so the preview has pixels to read.
        SetWindowPos(owner.Handle(), nullptr, 0, 0, 700, 500, SWP_NOZORDER);
        page.Create(owner.Handle(), 5, 5, 0, 0);
        ASSERT_TRUE(page.Handle());
        page.Show(SW_SHOW);
        ShowWindow(owner.Handle(), SW_SHOW);
        UpdateWindow(owner.Handle());
    }
    void TearDown() override {
        seams::SetFontDialogHook(nullptr);
        page.Destroy();
        ForgetPluginSettingsPath();
    }

    HWND Item(int id) const { return GetDlgItem(page.Handle(), id); }
    void Select(int position) {
        // LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE the page acts on is sent
        // by hand.
        SendMessageW(Item(IDC_STYLE_LIST), LB_SETCURSEL, static_cast<WPARAM>(position), 0);
        SendMessageW(page.Handle(), WM_COMMAND, MAKEWPARAM(IDC_STYLE_LIST, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Item(IDC_STYLE_LIST)));
    }
    void Click(int id) {
        SendMessageW(page.Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    }
    // The palette reads its keys from the thread's queue: posted first.
    void PickColour(int id, int cell) {
        // Takes cell + 1 Right presses, because from no item the first step lands on the first
        // colour: cell 3 takes four presses, then Return picks it.
        for (int i = 0; i <= cell; ++i) PostMessageW(Item(id), WM_KEYDOWN, VK_RIGHT, 0);
        PostMessageW(Item(id), WM_KEYDOWN, VK_RETURN, 0);
        Click(id);
    }

    testsupport::TempDir folder;
    ColorAttributes styles;
    winui::testing::MapWindow owner;
    FontColourDialog page{&styles};
};

TEST_F(GridPageTest, OnlyTheMessageStylesOfferTheirBackground) {
    // Positions 0 to 6: only the two message styles, 4 and 5, enable the background button.
    for (int position = 0; position < 7; ++position) {
        Select(position);
        EXPECT_EQ(IsWindowEnabled(Item(IDC_BACKGROUND_COLOUR)) != FALSE, position == 4 || position == 5) << position;
    }
    Select(2);  // Incoming timestamp
    // Its text colour is on the text button: the palette opens on it.
    EXPECT_EQ(styles.At(2).textColour, 0x999999u);
}

TEST_F(GridPageTest, AnIncomingBackgroundColoursItsSideAndThePreview) {
    const COLORREF before[7] = {styles.At(0).background, styles.At(1).background, styles.At(2).background,
                                styles.At(3).background, styles.At(4).background, styles.At(5).background,
                                styles.At(6).background};
    const COLORREF chosen = palette::kColours[3].colour;
    Select(4);
    // Style 4 is even, so the chosen colour should reach 0, 2, 4 and 6 and leave 1, 3 and 5 as
    // they were.
    PickColour(IDC_BACKGROUND_COLOUR, 3);

    IniFile file(IniFile::ApplicationSettings, L"");
    // Saving writes the page's table, so the file shows what every style ended with.
    page.Save(file);
    for (int position = 0; position < 7; ++position) {
        const std::wstring stored =
            file.GetString(styles.At(static_cast<size_t>(position)).name, settings::Style::BackGroundColour, L"");
        const bool follows = position == 0 || position == 2 || position == 4 || position == 6;
        EXPECT_EQ(settings::ParseColour(stored, 1), follows ? chosen : before[position]) << position;
    }

    HWND preview = Item(IDC_PREVIEW);
    RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC dc = GetDC(preview);
    // Pixel (2, 2) lies in the header row at the top of the preview.
    const COLORREF band = GetPixel(dc, 2, 2);
    ReleaseDC(preview, dc);
    EXPECT_EQ(band, chosen) << "the header row's band shows the incoming background";
}

TEST_F(GridPageTest, TheFontDialogUsesOurTemplateAndCancelKeepsTheFont) {
    const LOGFONTW before = styles.At(4).font;
    bool colourListHidden = false, colourLabelHidden = false, sawFontList = false;
    seams::SetFontDialogHook([&](HWND dialog) {
        colourListHidden = !IsWindowVisible(GetDlgItem(dialog, IDC_FONT_COLOUR_LIST));
        colourLabelHidden = !IsWindowVisible(GetDlgItem(dialog, IDC_FONT_COLOUR_LABEL));
        sawFontList = GetDlgItem(dialog, 0x470) != nullptr;  // the font name list of the system dialog
        // Posted, not sent, so the cancel arrives once the dialog's own message loop runs.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    Select(4);
    Click(IDC_FONT_BUTTON);
    EXPECT_TRUE(sawFontList);
    EXPECT_TRUE(colourListHidden);
    EXPECT_TRUE(colourLabelHidden);
    // A cancelled dialog leaves the style's face name and height as they were.
    EXPECT_EQ(std::wstring(styles.At(4).font.lfFaceName), std::wstring(before.lfFaceName));
    EXPECT_EQ(styles.At(4).font.lfHeight, before.lfHeight);
}

TEST_F(GridPageTest, ThePalettesHaveNoAutomaticItem) {
    // From no item, the first step forward lands on Automatic when there is
    // one; here it lands on the first colour. Each style starts in another
    // colour, so only a palette that opened and took the keys changes it.
    struct Case {
        int button;
        int position;
        // A pointer to member that picks which colour field of the style the case checks.
        COLORREF ColorAttribute::*colour;
    };
    for (const Case& c : {Case{IDC_TEXT_COLOUR, 2, &ColorAttribute::textColour},  // Incoming timestamp
                          Case{IDC_BACKGROUND_COLOUR, 4, &ColorAttribute::background}}) {  // Incoming message
        SCOPED_TRACE(c.button);
        Select(c.position);
        ASSERT_NE(styles.At(static_cast<size_t>(c.position)).*c.colour, palette::kColours[0].colour);
        PickColour(c.button, 0);
        EXPECT_EQ(styles.At(static_cast<size_t>(c.position)).*c.colour, palette::kColours[0].colour);
    }
}

}  // namespace
