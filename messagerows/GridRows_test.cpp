// Rows measured and painted into a memory bitmap. Runs in Central European
// time, once with an English and once with a German user locale (see
// CMakeLists.txt); pixel sizes are those Wine's fonts give.
#include "GridRows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

#include "MemoryIniFile.h"

namespace {


// A 32-bit bitmap selected into a memory DC; needs no display.
class MemoryCanvas {
public:
    // The negative height makes the bitmap top-down, so Pixels()[y * width + x] is pixel (x, y)
    // counted from the top.
    MemoryCanvas(int width, int height) : dc_(CreateCompatibleDC(nullptr)), width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
    }
    // The bitmap is put back out of the DC before it is deleted, then the DC is deleted.
    ~MemoryCanvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC Dc() const { return dc_; }
    std::vector<std::uint32_t> Pixels() const {
        // GdiFlush completes the batched GDI calls before the bits are read directly.
        GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(bits_);
        return std::vector<std::uint32_t>(first, first + static_cast<std::size_t>(width_) * height_);
    }

private:
    HDC dc_;
    int width_;
    int height_;
    void* bits_ = nullptr;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

class GridRowsTest : public testing::Test {
protected:
    // Every test starts from the default styles, which come from an empty settings file.
    void SetUp() override {
        // The C runtime on Wine's zone (from KELVARIN_WINE_TZ), not on the
        // Unix TZ text it would misread.
        _putenv("TZ=");
        // _tzset reads TZ again now that it has been emptied.
        _tzset();
        testsupport::MemoryIniFile none;
        styles_.Load(none);
    }

    // A row with kRowStartsRun gets the start row class, as the grid would give it. Every row gets
    // the same time, so their time texts match.
    std::unique_ptr<DG_ROW> Row(int kind, const std::wstring& sender, const std::wstring& text, int flags = 0) {
        auto row = (flags & kRowStartsRun) ? std::make_unique<DG_StartChatRow>(kind, flags)
                                           : std::make_unique<DG_ROW>(kind, flags);
        row->senderDisplay = sender;
        row->senderName = sender;
        row->text = text;
        row->SetTime(kSummerNight);
        return row;
    }

    // Style 0 holds the name font that MeasureHeader and DrawHeader use for an incoming row, so
    // these extents repeat theirs.
    SIZE TextInNameFont(const std::wstring& text) const {
        HFONT font = CreateFontIndirectW(&styles_.At(0).font);
        HGDIOBJ old = SelectObject(canvas_.Dc(), font);
        SIZE size{};
        GetTextExtentPoint32W(canvas_.Dc(), text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(canvas_.Dc(), old);
        DeleteObject(font);
        return size;
    }
    int TextWidthInNameFont(const std::wstring& text) const { return TextInNameFont(text).cx; }

    // 2024-06-30 22:30 UTC: 00:30 on 1 July in Central European summer time.
    static constexpr std::int64_t kSummerNight = 1719786600;
    ColorAttributes styles_;
    MemoryCanvas canvas_{400, 300};
};

// A single zone and two locales: the texts must show the local day and hour, not the UTC ones.
TEST_F(GridRowsTest, TimeTextsFollowTheZoneAndTheUserLocale) {
    DG_ROW row(1, 0);
    row.SetTime(kSummerNight);
    DG_StartChatRow start(1, kRowStartsRun);
    start.SetTime(1705320000);  // 2024-01-15 12:00 UTC, 13:00 in winter
    start.conversationText = L"Alice";
    start.Measure(canvas_.Dc(), RECT{0, 0, 400, 300}, &styles_);
    // Wine's formats of the two locales the test runs in; in any other the
    // texts at least hold the local day and name the month.
    const LANGID language = LANGIDFROMLCID(GetUserDefaultLCID());
    if (language == MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)) {
        EXPECT_EQ(row.timeText, L"1.7.2024 00:30:00");
        EXPECT_EQ(start.timeText, L"15.1.2024 13:00:00");
        EXPECT_EQ(start.bandText, L"15 Januar 2024\nAlice");
    } else if (language == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) {
        EXPECT_EQ(row.timeText, L"7/1/2024 12:30:00 AM");
        EXPECT_EQ(start.timeText, L"1/15/2024 1:00:00 PM");
        EXPECT_EQ(start.bandText, L"15 January 2024\nAlice");
    } else {
        wchar_t january[64] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1, january, 64);
        EXPECT_NE(row.timeText.find(L"2024"), std::wstring::npos);
        EXPECT_EQ(start.bandText, std::wstring(L"15 ") + january + L" 2024\nAlice");
    }
    // 22:30 UTC on 30 June is shown in the local zone as 00:30 on 1 July, a day later.
    EXPECT_EQ(row.localTime.tm_mday, 1);
    EXPECT_EQ(row.localTime.tm_hour, 0);

    DG_StartChatRow never(1, kRowStartsRun);
    // A time this far back cannot be converted to a local time: hasLocalTime is false, timeText
    // stays empty and the band holds just "\n" and the name.
    never.SetTime(-400000000000LL);
    never.conversationText = L"Bob";
    never.Measure(canvas_.Dc(), RECT{0, 0, 400, 300}, &styles_);
    EXPECT_FALSE(never.hasLocalTime);
    EXPECT_EQ(never.timeText, L"");
    EXPECT_EQ(never.bandText, L"\nBob");
}

TEST_F(GridRowsTest, HeightsGrowWithLinesAndTheBand) {
    const RECT wide{0, 0, 400, 300};
    auto one = Row(1, L"Alice", L"hello");
    auto two = Row(1, L"Alice", L"hello\nagain");
    auto start = Row(1, L"Alice", L"hello", kRowStartsRun);
    static_cast<DG_StartChatRow&>(*start).conversationText = L"Alice";
    auto empty = Row(1, L"Alice", L"");
    for (auto* row : {one.get(), two.get(), start.get(), empty.get()}) row->Measure(canvas_.Dc(), wide, &styles_);

    // One line in the message style and one in the chat header style are the units the heights
    // below are counted in.
    const int messageLine = MeasureRowText(canvas_.Dc(), L"x", wide, styles_.At(4)).cy;
    const int headerLine = MeasureRowText(canvas_.Dc(), L"x", wide, styles_.At(6)).cy;
    EXPECT_GT(messageLine, 0);
    EXPECT_EQ(two->height - one->height, messageLine);
    // Empty text measures 0 high, so one line of text adds exactly one message line.
    EXPECT_EQ(one->height - empty->height, messageLine);
    // The band has two lines, the date and the conversation text, plus 16 of padding.
    EXPECT_EQ(start->GetExtra(), 2 * headerLine + 16);
    EXPECT_EQ(start->height - one->height, start->GetExtra());
    EXPECT_EQ(one->GetExtra(), 0);
    // The sender/time line is as high as the time text in the name's font.
    EXPECT_EQ(one->height, messageLine + TextInNameFont(one->timeText).cy + 14);
    EXPECT_GT(one->width, 0);
    // The width counts only the message body, so a row with no text has a width of 0 even with a
    // header.
    EXPECT_EQ(empty->width, 0);

    // A start row whose run a row merged above took over measures as a
    // plain row and has no band.
    start->flags = kRowContinuesRun;
    // Measuring again after the flag change clears the band, so the row is as high as a plain row.
    start->Measure(canvas_.Dc(), wide, &styles_);
    EXPECT_EQ(start->GetExtra(), 0);
    EXPECT_EQ(start->height, one->height);
    EXPECT_EQ(static_cast<DG_StartChatRow&>(*start).bandText, L"");
}

TEST_F(GridRowsTest, AmpersandsAreMeasuredAsTheCharactersTheyAre) {
    const RECT wide{0, 0, 400, 300};
    const ColorAttribute& style = styles_.At(4);
    HFONT font = CreateFontIndirectW(&style.font);
    HGDIOBJ old = SelectObject(canvas_.Dc(), font);
    SIZE ampersands{};
    GetTextExtentPoint32W(canvas_.Dc(), L"&&&&&&&&", 8, &ampersands);
    SelectObject(canvas_.Dc(), old);
    DeleteObject(font);
    ASSERT_GT(ampersands.cx, 0);
    // Read as mnemonic prefixes, "&&" would shrink to one "&".
    const int grown = MeasureRowText(canvas_.Dc(), L"x&&&&&&&&", wide, style).cx -
                      MeasureRowText(canvas_.Dc(), L"x", wide, style).cx;
    // Eight "&" characters must add the width of eight; read as prefixes, they would shrink to
    // four.
    EXPECT_EQ(grown, ampersands.cx);
}

TEST_F(GridRowsTest, HeaderWidthHasANameGapOrFivePixels) {
    auto named = Row(1, L"Alice", L"x");
    auto anonymous = Row(1, L"", L"x");
    named->Measure(canvas_.Dc(), RECT{0, 0, 400, 300}, &styles_);
    anonymous->Measure(canvas_.Dc(), RECT{0, 0, 400, 300}, &styles_);
    const int nameWidth = TextWidthInNameFont(L"Alice");
    ASSERT_GT(nameWidth, 0);
    // name + time + gap, the gap being the name's average character width.
    EXPECT_EQ(named->headerWidth, anonymous->headerWidth - 5 + nameWidth + nameWidth / 5);
    EXPECT_EQ(anonymous->headerWidth, TextWidthInNameFont(anonymous->timeText) + 5);
}

TEST(FitHeader, CutsTheTimeBeforeTheName) {
    struct Case {
        int nameWidth;
        std::size_t nameLength;
        int timeWidth;
        std::size_t timeLength;
        int available;
        std::size_t keptName, keptTime;
        const char* what;
    };
    // For the full width the average is (50 + 170) / 22 = 10. "More than both": available -100
    // gives an excess of 320, a cut of 32, and both texts go. In the last case (3 + 4) / 22 rounds
    // to 0, so nothing is cut.
    const Case cases[] = {
        {50, 5, 170, 17, 300, 5, 17, "fits"},
        {50, 5, 170, 17, 220, 5, 17, "fits exactly"},
        {50, 5, 170, 17, 190, 5, 14, "three characters from the time"},
        {50, 5, 170, 17, 50, 5, 0, "the whole time, nothing from the name"},
        {50, 5, 170, 17, 20, 2, 0, "the time, then the end of the name"},
        {50, 5, 170, 17, -100, 0, 0, "more than both"},
        {0, 0, 0, 0, -40, 0, 0, "no text: an average of 0 cuts nothing"},
        {3, 5, 4, 17, -40, 5, 17, "glyphs under a pixel: an average of 0 cuts nothing"},
    };
    for (const Case& c : cases) {
        const HeaderFit fit = FitHeader(c.nameWidth, c.nameLength, c.timeWidth, c.timeLength, c.available);
        EXPECT_EQ(fit.nameLength, c.keptName) << c.what;
        EXPECT_EQ(fit.timeLength, c.keptTime) << c.what;
    }
}

TEST(RowTextShown, AnOverlongTextIsCutAfterItsFirstCharactersOrLines) {
    const std::wstring ellipsis = L"\u2026";
    std::wstring hundredLines;
    for (std::size_t i = 0; i < kRowLineLimit; ++i) hundredLines += L"line\n";
    hundredLines.pop_back();
    const std::wstring atLimit(kRowTextLimit, L'x');
    // A surrogate pair across the limit stays whole: the row shows neither half.
    const std::wstring pairAcross = std::wstring(kRowTextLimit - 1, L'x') + L"\U0001F600";
    struct Case {
        const char* name;
        std::wstring text;
        std::wstring shown;
    };
    // The hundred lines carry no final newline, so there are exactly 100 of them and they are
    // kept. In "one line more", the 100th newline is the one before "more", so the cut leaves the
    // hundred lines and the ellipsis.
    const Case cases[] = {
        {"short", L"hello\nworld", L"hello\nworld"},
        {"empty", L"", L""},
        {"at the character limit", atLimit, atLimit},
        {"one beyond it", atLimit + L"y", atLimit + ellipsis},
        {"a megabyte", std::wstring(1 << 20, L'x'), atLimit + ellipsis},
        {"a pair across the limit", pairAcross, std::wstring(kRowTextLimit - 1, L'x') + ellipsis},
        {"at the line limit", hundredLines, hundredLines},
        {"one line more", hundredLines + L"\nmore", hundredLines + ellipsis},
        {"many short lines", std::wstring(5000, L'\n'), std::wstring(kRowLineLimit - 1, L'\n') + ellipsis},
    };
    for (const Case& c : cases) EXPECT_EQ(RowTextShown(c.text), c.shown) << c.name;
}

TEST_F(GridRowsTest, AVeryLongTextIsMeasuredAndDrawnByItsStartOnly) {
    // A megabyte of short lines: its start, cut at the line limit, fits a
    // tall canvas, so drawing more than the start would show below it.
    std::wstring megabyte;
    while (megabyte.size() < (1u << 20)) megabyte += L"a line of a long message\n";
    const RECT area{0, 0, 400, 3000};
    for (int flags : {0, kRowStartsRun}) {
        auto whole = Row(1, L"Alice", megabyte, flags);
        // This text is already under both limits: 99 full lines and the start of a 100th.
        // RowTextShown returns it unchanged, so both rows should measure and draw the same text.
        auto start = Row(1, L"Alice", RowTextShown(megabyte), flags);
        whole->Measure(canvas_.Dc(), area, &styles_);
        start->Measure(canvas_.Dc(), area, &styles_);
        EXPECT_EQ(whole->height, start->height) << flags;
        EXPECT_LT(whole->height, area.bottom) << flags;
        EXPECT_EQ(whole->text, megabyte) << "the row keeps the whole text for the viewer and the copy";

        // Each row gets a fresh canvas of the same size, so the comparison covers everything each
        // Paint drew.
        MemoryCanvas drawnWhole(400, 3000);
        MemoryCanvas drawnStart(400, 3000);
        whole->Paint(drawnWhole.Dc(), area, &styles_);
        start->Paint(drawnStart.Dc(), area, &styles_);
        EXPECT_EQ(drawnWhole.Pixels(), drawnStart.Pixels()) << flags;
    }
}

TEST_F(GridRowsTest, NarrowRowsWithoutTextsPaint) {
    // A grid narrower than the icon margin, and a row with no name and no
    // time: nothing to cut, and nothing to divide by.
    auto empty = Row(1, L"", L"");
    empty->timeText.clear();
    for (int width : {10, 60}) {
        const RECT rect{0, 0, width, 60};
        empty->Measure(canvas_.Dc(), rect, &styles_);
        empty->Paint(canvas_.Dc(), rect, &styles_);
        // The last pixel of the rectangle must still be background, which the extra row and column
        // in Paint's Rectangle provide.
        EXPECT_EQ(GetPixel(canvas_.Dc(), width - 1, 59), 0xF3F3F3u) << width;
    }
}

TEST_F(GridRowsTest, BackgroundsAndIcons) {
    struct Case {
        int kind;
        bool selected;
        int flags;
        COLORREF background;
        COLORREF iconPixel;  // inside the icon, at (L + 6 + 7, T + 1 + 4 + 6)
        const char* what;
    };
    const Case cases[] = {
        {1, false, 0, 0xF3F3F3, RGB(66, 133, 214), "incoming: grey, message icon"},
        {0, false, 0, 0xFFFFFF, RGB(66, 133, 214), "outgoing: white"},
        {1, true, 0, RGB(0xDC, 0xE6, 0xFA), RGB(66, 133, 214), "selected"},
        {2, false, 0, 0x000000, RGB(66, 133, 214), "no direction: the all-zero style"},
        {1, false, kRowCall, 0xF3F3F3, RGB(52, 168, 83), "call flag: the call icon"},
    };
    for (const Case& c : cases) {
        auto row = Row(c.kind, L"Alice", L"hello", c.flags);
        row->selected = c.selected;
        const RECT rect{0, 0, 400, 80};
        row->Measure(canvas_.Dc(), rect, &styles_);
        row->Paint(canvas_.Dc(), rect, &styles_);
        // (2, 70) lies below the text, and (399, 79) is the rectangle's last pixel. Kind 2 gives
        // the fallback style, whose background is 0.
        EXPECT_EQ(GetPixel(canvas_.Dc(), 2, 70), c.background) << c.what;
        EXPECT_EQ(GetPixel(canvas_.Dc(), 399, 79), c.background) << c.what << " (last pixel)";
        EXPECT_EQ(GetPixel(canvas_.Dc(), 6 + 3, 1 + 4 + 4), c.iconPixel) << c.what;
    }
    DG_CallChatRow call(1, 0);
    call.SetTime(kSummerNight);
    // No kRowCall flag is set here: the call icon comes from DG_CallChatRow's HeaderIcon. This
    // plain row is painted without a Measure first.
    call.Paint(canvas_.Dc(), RECT{0, 0, 400, 80}, &styles_);
    EXPECT_EQ(GetPixel(canvas_.Dc(), 6 + 3, 1 + 4 + 4), RGB(52, 168, 83)) << "a call row always has the call icon";
}

}  // namespace
