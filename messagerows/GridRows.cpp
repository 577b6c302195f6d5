/*
 * Measures and paints the rows of the message grid with GDI. Measure builds the sender/time line
 * with MeasureHeader and the message body with MeasureRowText, in the same MessageTextArea over
 * PaintedArea that DrawMessageText later draws in, so wrapping matches between the two. Paint
 * fills the background, then calls the virtual DrawContent, which draws the header, then the text;
 * a start row first draws its date band. The band text and height that DrawContent reads are set
 * by Measure, so a start row must be measured before it is painted. Each style comes from the
 * table through ColorAttributes::ForKind or Get, and long texts are cut by RowTextShown before
 * measuring and before drawing.
 */
#include "GridRows.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "DateFormatter.h"
#include "ModulePath.h"

namespace {

constexpr COLORREF kSelectedBackground = RGB(0xDC, 0xE6, 0xFA);
constexpr int kMargin = 5;

// A font of a style selected into a DC for the holder's life.
class SelectedFont {
public:
    // If CreateFontIndirectW fails, nothing is selected and previous_ stays null, so the
    // destructor restores nothing and text comes out in the DC's current font.
    SelectedFont(HDC dc, const LOGFONTW& font) : dc_(dc), font_(CreateFontIndirectW(&font)) {
        if (font_) previous_ = SelectObject(dc_, font_);
    }
    // The previous font goes back into the DC before the created one is deleted, because GDI does
    // not delete an object while it is selected into a DC.
    ~SelectedFont() {
        if (previous_) SelectObject(dc_, previous_);
        if (font_) DeleteObject(font_);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ previous_ = nullptr;
};

// The message text's rectangle in a row painted in `painted`, from `top` to
// `bottom`: measuring and drawing both take it from here, so the text wraps
// at the width it was measured at.
RECT MessageTextArea(const RECT& painted, int top, int bottom) {
    constexpr int kMessageTextLeft = 26;  // past the sender's icon
    return RECT{painted.left + kMessageTextLeft, top, painted.right, bottom};
}

// The rectangle the grid paints a row in that it measured in `measured`.
RECT PaintedArea(const RECT& measured) {
    // Example: a row measured at {0, 0, 400, 300} is painted in {-1, 0, 401, 300}, so
    // MessageTextArea starts its text at x = 25.
    return RECT{measured.left - kRowPaintOverhang, measured.top, measured.right + kRowPaintOverhang, measured.bottom};
}

DRAWTEXTPARAMS Margins() {
    // Both measuring and drawing use these parameters, so the 5-pixel margins on the left and
    // right take the same width out of the wrap width in both.
    DRAWTEXTPARAMS params{};
    params.cbSize = sizeof params;
    params.iTabLength = 0;
    params.iLeftMargin = kMargin;
    params.iRightMargin = kMargin;
    return params;
}

// Message texts and names are the users' own: an "&" is a character, never
// a mnemonic prefix.
constexpr UINT kUserText = DT_NOPREFIX;

// Text in the style's font and colours; the DC's font and colours are
// restored afterwards.
void DrawStyledText(HDC dc, std::wstring text, RECT rect, const ColorAttribute& style, UINT format) {
    // Empty text returns early, before any font is created or any colour is set.
    if (text.empty()) return;
    SelectedFont font(dc, style.font);
    const COLORREF oldText = SetTextColor(dc, style.textColour);
    const COLORREF oldBack = SetBkColor(dc, style.background);
    DRAWTEXTPARAMS params = Margins();
    // The text is taken by value because DrawTextExW takes a writable buffer. The flags repeat
    // MeasureRowText's kUserText and DT_NOCLIP, so the lines break where they were measured.
    DrawTextExW(dc, text.data(), static_cast<int>(text.size()), &rect, format | kUserText | DT_NOCLIP, &params);
    // The colours are restored in the reverse order they were set.
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
}

SIZE TextExtent(HDC dc, const std::wstring& text) {
    SIZE size{};
    // The return value is not checked; on failure the size stays {0, 0}.
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// Shared icons belong to the system's cache and are never destroyed, so a
// handle stays good for the module's life. Each is looked up once: every
// LoadImageW asks the display for its colour depth, which costs more than
// drawing the icon.
HICON RowIcon(int id) {
    // The lock is not held during LoadImageW, so two threads can load the same id at once; emplace
    // then keeps the entry that arrived first. A failed load is not stored, so a missing icon is
    // looked up again on every call.
    static std::mutex lock;
    static std::map<int, HICON> icons;
    {
        const std::lock_guard<std::mutex> held(lock);
        const auto found = icons.find(id);
        if (found != icons.end()) return found->second;
    }
    HICON icon = static_cast<HICON>(LoadImageW(ThisModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_SHARED));
    if (!icon) return nullptr;
    const std::lock_guard<std::mutex> held(lock);
    icons.emplace(id, icon);
    return icon;
}

void DrawRowIcon(HDC dc, int id, int x, int y) {
    // When the icon cannot be loaded, nothing is drawn and the header still draws its text.
    if (HICON icon = RowIcon(id)) DrawIconEx(dc, x, y, icon, 16, 16, 0, nullptr, DI_NORMAL);
}

}  // namespace

// Example: name 50 px in 5 characters, time 170 px in 17, available 190. The excess is 30 and the
// average is 220 / 22 = 10, so 3 characters come off the time, which keeps 14. With 20 available,
// the cut is 20: all 17 come off the time and 3 off the name, which keeps 2. The integer division
// rounds the cut down, so the kept text may still be wider than the space by less than one average
// character.
HeaderFit FitHeader(int nameWidth, std::size_t nameLength, int timeWidth, std::size_t timeLength, int available) {
    HeaderFit fit{nameLength, timeLength};
    const int excess = nameWidth + timeWidth - available;
    const std::size_t characters = nameLength + timeLength;
    const int average = characters > 0 ? (nameWidth + timeWidth) / static_cast<int>(characters) : 0;
    // A line that fits returns both lengths whole, and an average of 0 returns before the division
    // by it.
    if (excess <= 0 || average <= 0) return fit;
    std::size_t cut = static_cast<std::size_t>(excess / average);
    const std::size_t fromTime = std::min(cut, fit.timeLength);
    fit.timeLength -= fromTime;
    // std::min keeps the name's length from going below zero when the cut exceeds both texts.
    fit.nameLength -= std::min(cut - fromTime, fit.nameLength);
    return fit;
}

std::wstring RowTextShown(const std::wstring& text) {
    std::size_t end = std::min(text.size(), kRowTextLimit);
    std::size_t lines = 1;
    for (std::size_t i = 0; i < end; ++i)
        if (text[i] == L'\n' && ++lines > kRowLineLimit) end = i;
    // No limit was reached, so the text is returned whole, with no ellipsis.
    if (end == text.size()) return text;
    // A cut right after a high surrogate drops that half too. Example: 3999 x's, then a surrogate
    // pair, keep only the x's.
    if (end > 0 && IS_HIGH_SURROGATE(text[end - 1])) --end;
    return text.substr(0, end) + L"\u2026";
}

// The text is copied because DrawTextExW takes a writable buffer. DT_WORDBREAK and DT_EDITCONTROL
// are the flags that DrawMessageText draws with, so the measured height counts the lines that will
// be drawn.
SIZE MeasureRowText(HDC dc, const std::wstring& text, const RECT& rect, const ColorAttribute& style) {
    if (text.empty()) return SIZE{0, 0};
    SelectedFont font(dc, style.font);
    RECT measured = rect;
    std::wstring copy = text;
    DRAWTEXTPARAMS params = Margins();
    if (DrawTextExW(dc, copy.data(), static_cast<int>(copy.size()), &measured,
                    DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | kUserText | DT_NOCLIP, &params) == 0) {
        std::printf("Error GetRowTextDimensions sizeUnit==NULL\n");
        // If DT_CALCRECT fails, the size falls back to that of the given rectangle.
        measured = rect;
    }
    return SIZE{measured.right - measured.left, measured.bottom - measured.top};
}

DG_ROW::DG_ROW(int kind, int flags) : kind(kind), flags(flags) {}

void DG_ROW::SetTime(std::int64_t unixTime) {
    time = unixTime;
    // When ToLocalTime fails, timeText stays empty, and the header and band show no time.
    hasLocalTime = ToLocalTime(unixTime, localTime);
    timeText = hasLocalTime ? UserDateFormatter().DateAndTime(unixTime) : std::wstring();
}

// Both the name and the time are measured in the name style's font. The gap is the name's average
// character width, or 5 when there is no name. Example: "Alice" at 30 px gives a gap of 6.
SIZE DG_ROW::MeasureHeader(HDC dc, const ColorAttributes* styles) {
    const ColorAttribute& nameStyle = ColorAttributes::ForKind(styles, kind, ColorAttributes::IncomingName);
    SelectedFont font(dc, nameStyle.font);
    const SIZE name = TextExtent(dc, senderDisplay);
    const SIZE timeSize = TextExtent(dc, timeText);
    const int gap = senderDisplay.empty() ? 5 : name.cx / static_cast<int>(senderDisplay.size());
    headerWidth = name.cx + timeSize.cx + gap;
    headerHeight = timeSize.cy;
    return SIZE{headerWidth, timeSize.cy};
}

// The body is measured below a header of header.cy + 1 in the text area of the painted rectangle.
// The height adds the header and a fixed 14; the width is the body's width alone, so a row without
// text has a width of 0.
void DG_ROW::Measure(HDC dc, const RECT& rect, const ColorAttributes* styles) {
    const SIZE header = MeasureHeader(dc, styles);
    const ColorAttribute& message = ColorAttributes::ForKind(styles, kind, ColorAttributes::IncomingMessage);
    const RECT area = MessageTextArea(PaintedArea(rect), header.cy + 1, rect.bottom);
    const SIZE body = MeasureRowText(dc, RowTextShown(text), area, message);
    width = body.cx;
    height = body.cy + header.cy + 14;
}

void DG_ROW::Paint(HDC dc, const RECT& rect, const ColorAttributes* styles) {
    const ColorAttribute& message = ColorAttributes::ForKind(styles, kind, ColorAttributes::IncomingMessage);
    // A selected row takes the selection colour in place of the style's background.
    HBRUSH brush = CreateSolidBrush(selected ? kSelectedBackground : message.background);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // A null pen leaves the last row and column out: one more covers the rectangle.
    Rectangle(dc, rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    // The brush is deselected above, before it is deleted.
    DeleteObject(brush);
    DrawContent(dc, rect, styles);
}

// Both texts are measured in the name's font, and h is the time's height. Only characters are cut:
// FitHeader leaves 40 pixels for the icon and the margins, and a rectangle narrower than 40 px
// gives a negative space, which cuts more.
int DG_ROW::DrawHeader(HDC dc, const RECT& rect, const ColorAttributes* styles, int icon) {
    const ColorAttribute& nameStyle = ColorAttributes::ForKind(styles, kind, ColorAttributes::IncomingName);
    const ColorAttribute& timeStyle = ColorAttributes::ForKind(styles, kind, ColorAttributes::IncomingTime);
    std::wstring name = senderDisplay;
    std::wstring shownTime = timeText;
    int nameWidth = 0, timeWidth = 0, h = 0;
    {
        SelectedFont font(dc, nameStyle.font);
        nameWidth = TextExtent(dc, name).cx;
        const SIZE timeSize = TextExtent(dc, shownTime);
        timeWidth = timeSize.cx;
        h = timeSize.cy;
    }
    // The 16-pixel icon is centred on the text line; when the line is no taller than 16, it sits 4
    // pixels below the top.
    DrawRowIcon(dc, icon, rect.left + 6, rect.top + 4 + std::max(h - 16, 0) / 2);

    const HeaderFit fit = FitHeader(nameWidth, name.size(), timeWidth, shownTime.size(), rect.right - rect.left - 40);
    name.resize(fit.nameLength);
    shownTime.resize(fit.timeLength);
    const RECT line{rect.left + 24, rect.top + 4, rect.right, rect.bottom};
    // The name and the time share one line rectangle: the name is aligned left and the time right,
    // after FitHeader has shortened them so that they do not overlap.
    DrawStyledText(dc, name, line, nameStyle, DT_LEFT);
    DrawStyledText(dc, shownTime, line, timeStyle, DT_RIGHT);
    return h;
}

void DG_ROW::DrawMessageText(HDC dc, const RECT& rect, int top, const ColorAttributes* styles) {
    const ColorAttribute& message = ColorAttributes::ForKind(styles, kind, ColorAttributes::IncomingMessage);
    // This is the same MessageTextArea that Measure used, so the text wraps at the measured width.
    DrawStyledText(dc, RowTextShown(text), MessageTextArea(rect, top, rect.bottom + 8), message,
                   DT_WORDBREAK | DT_EDITCONTROL);
}

void DG_ROW::DrawContent(HDC dc, const RECT& rect, const ColorAttributes* styles) {
    // The header starts one pixel below the row's top, and the message text starts h + 6 below it.
    const int h = DrawHeader(dc, RECT{rect.left, rect.top + 1, rect.right, rect.bottom}, styles, HeaderIcon());
    DrawMessageText(dc, rect, rect.top + h + 2 + 4, styles);
}

void DG_StartChatRow::Measure(HDC dc, const RECT& rect, const ColorAttributes* styles) {
    // Without the start flag, the band is cleared, so GetExtra returns 0 and DrawContent takes the
    // plain path.
    if (!(flags & kRowStartsRun)) {
        // A page merged above continues its run: no band any more.
        bandText.clear();
        bandHeight = 0;
        DG_ROW::Measure(dc, rect, styles);
        return;
    }
    // With no local time the date is empty, and the band reads "\n" followed by the conversation
    // text.
    const std::wstring date = hasLocalTime ? UserDateFormatter().LongDate(time) : std::wstring();
    bandText = date + L"\n" + conversationText;
    const ColorAttribute& header = ColorAttributes::Get(styles, ColorAttributes::ChatHeader);
    // 16 pixels of padding are added around the band text's height.
    bandHeight = MeasureRowText(dc, bandText, rect, header).cy + 16;

    const SIZE line = MeasureHeader(dc, styles);
    const ColorAttribute& message = ColorAttributes::ForKind(styles, kind, ColorAttributes::IncomingMessage);
    const SIZE body =
        MeasureRowText(dc, RowTextShown(text), MessageTextArea(PaintedArea(rect), line.cy + 1, rect.bottom), message);
    width = body.cx;
    // The band adds its height on top of a plain row's height.
    height = body.cy + bandHeight + line.cy + 14;
}

void DG_StartChatRow::DrawContent(HDC dc, const RECT& rect, const ColorAttributes* styles) {
    if (!(flags & kRowStartsRun)) {
        DG_ROW::DrawContent(dc, rect, styles);
        return;
    }
    // Draws the band text in the band's height e, which is stored by Measure.
    const int e = bandHeight;
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const ColorAttribute& header = ColorAttributes::Get(styles, ColorAttributes::ChatHeader);
    const SIZE band = MeasureRowText(dc, bandText, RECT{L + 64, T, R, B}, header);
    const int w = band.cx, h = band.cy;

    // Example: L = 0, R = 400, band text 100 wide: f = (400 - 100 - 16) / 2 - 5 = 137, so the line
    // runs from x = 121 to 263, 5 pixels above the band's bottom.
    const int f = (R - w - L - 16) / 2 - 5;
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_ACTIVEBORDER));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, L + f - 16, T + e - 5, nullptr);
    LineTo(dc, R - f, T + e - 5);
    SelectObject(dc, oldPen);
    DeleteObject(pen);

    // The icon and the text are centred in the middle two thirds of the band. Example: e = 48
    // gives the icon y = T + 8 + (32 - 16) / 2 = T + 16.
    DrawRowIcon(dc, kChatHeaderIconId, (R - w - L) / 2 - 21, T + e / 6 + (2 * e / 3 - 16) / 2);
    DrawStyledText(dc, bandText, RECT{L + 32, T + e / 6 + (2 * e / 3 - h) / 2, R - 32, B}, header,
                   DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL);

    // The plain header and the message text then follow below the band, offset by e.
    const int d = DrawHeader(dc, RECT{L, T + e + 1, R, B}, styles, HeaderIcon());
    DrawMessageText(dc, rect, T + d + e + 2 + 4, styles);
}
