/*
 * Tests IconToMenuBitmap with 32 x 32 icons of one colour, opaque or fully transparent. It checks
 * the result is 12 x 12 and that every pixel read back is the icon's colour or white. MakeIcon
 * builds each icon from a filled colour bitmap and a uniform mask. Pixels reads a bitmap back as
 * top-down 32-bit colours.
 */
#include "MenuBitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kIconSize = 32;

// An icon of one colour, opaque or wholly transparent.
HICON MakeIcon(COLORREF colour, bool transparent) {
    HDC screen = GetDC(nullptr);
    HBITMAP colourBitmap = CreateCompatibleBitmap(screen, kIconSize, kIconSize);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, colourBitmap);
    // A transparent icon is black under an all-ones mask: the mask keeps the background and black
    // changes nothing, so only the white fill remains.
    HBRUSH brush = CreateSolidBrush(transparent ? RGB(0, 0, 0) : colour);
    RECT all{0, 0, kIconSize, kIconSize};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    // One bit per pixel: 32 pixels make 4 bytes a row, and 32 rows make 128 bytes.
    std::vector<unsigned char> maskBits(kIconSize * kIconSize / 8, transparent ? 0xFF : 0x00);
    HBITMAP mask = CreateBitmap(kIconSize, kIconSize, 1, 1, maskBits.data());
    ICONINFO info{TRUE, 0, 0, mask, colourBitmap};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are deleted here while the icon stays valid.
    DeleteObject(mask);
    DeleteObject(colourBitmap);
    return icon;
}

// Every pixel as 0x00RRGGBB, top row first.
std::vector<unsigned> Pixels(HBITMAP bitmap, HDC dc, int size) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    // A negative height asks for a top-down layout, so row 0 of the vector is the top row.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<unsigned> pixels(size * size);
    GetDIBits(dc, bitmap, 0, size, pixels.data(), &info, DIB_RGB_COLORS);
    // The top byte of each 32-bit pixel is no colour, so it is cleared before comparing.
    for (auto& p : pixels) p &= 0x00FFFFFF;
    return pixels;
}

TEST(IconToMenuBitmap, TwelvePixelsWhiteUnderTheIcon) {
    struct Case {
        COLORREF colour;
        bool transparent;
        unsigned expectedPixel;  // 0x00RRGGBB
    } cases[] = {
        {RGB(0xFF, 0, 0), false, 0x00FF0000},
        {RGB(0, 0x80, 0xFF), false, 0x000080FF},
        {RGB(0xFF, 0, 0), true, 0x00FFFFFF},  // nothing drawn: the white fill shows
    };
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    for (const auto& c : cases) {
        HICON icon = MakeIcon(c.colour, c.transparent);
        ASSERT_NE(icon, nullptr);
        HBITMAP bitmap = IconToMenuBitmap(icon, screen);
        ASSERT_NE(bitmap, nullptr);
        BITMAP shape{};
        GetObjectW(bitmap, sizeof shape, &shape);
        EXPECT_EQ(shape.bmWidth, 12);
        EXPECT_EQ(shape.bmHeight, 12);
        // Stops at the first wrong pixel and prints it in hex.
        for (unsigned pixel : Pixels(bitmap, screen, 12)) ASSERT_EQ(pixel, c.expectedPixel) << std::hex << pixel;
        DeleteObject(bitmap);
        DestroyIcon(icon);
    }
    ReleaseDC(nullptr, screen);
}

}  // namespace
