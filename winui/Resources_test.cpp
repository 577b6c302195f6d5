/*
 * Checks that icons load from the module named and at the size asked, that a missing resource
 * gives an empty holder, and that strings and accelerator tables come from the test module's own
 * resources.
 */
#include "Resources.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "ImageList.h"
#include "ModulePath.h"
#include "WinuiTestResources.h"

namespace {

// Reads an icon's pixel size from the bitmaps GetIconInfo returns. It deletes both afterwards,
// since the caller owns them.
SIZE IconSize(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {0, 0};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    // A monochrome icon keeps its AND and XOR masks stacked in one bitmap, so its height is
    // halved: a 32 x 64 mask means a 32 x 32 icon.
    const SIZE size{bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return size;
}

TEST(Resources, IconsComeFromTheGivenModuleAtTheAskedSize) {
    // The system library's application icon stands in for one of ours.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    ASSERT_TRUE(user32);
    for (int size : {16, 32, 48}) {
        winui::IconHandle icon = winui::LoadIconResource(user32, 32512, size, size);
        ASSERT_TRUE(icon) << size;
        EXPECT_EQ(IconSize(icon.Get()).cx, size);
        EXPECT_EQ(IconSize(icon.Get()).cy, size);
    }
    // Loading searches only the module given, so an id found in user32 is missing from the test
    // module.
    EXPECT_FALSE(winui::LoadIconResource(ThisModule(), 32512, 16, 16)) << "not in this module";

    // A 16 x 16 icon makes exactly one image of a 16 x 16 list.
    winui::ImageList images(16, 16, ILC_COLOR32 | ILC_MASK);
    winui::IconHandle small = winui::LoadIconResource(user32, 32512, 16, 16);
    // The first icon added to an empty list gets index 0.
    EXPECT_EQ(images.AddIcon(small.Get()), 0);
    EXPECT_EQ(images.Count(), 1);
}

TEST(Resources, StringsAndTablesOfThisModule) {
    EXPECT_EQ(winui::LoadStringResource(ThisModule(), IDS_TEST_TITLE), L"Kelvarin test frame");
    // A missing string gives an empty string, not an error.
    EXPECT_EQ(winui::LoadStringResource(ThisModule(), 0xE001), L"") << "missing string is empty";
    EXPECT_TRUE(winui::LoadAcceleratorResource(ThisModule(), IDR_TEST_ACCEL));
    EXPECT_FALSE(winui::LoadMenuResource(ThisModule(), 4711));
}

}  // namespace
