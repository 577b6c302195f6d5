#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "ColorAttributes.h"
#include "RowResources.h"

// Resource ids of the rows' icons (the rows' resource script).
inline constexpr int kMessageIconId = IDI_ROW_MESSAGE;
inline constexpr int kCallIconId = IDI_ROW_CALL;
inline constexpr int kChatHeaderIconId = IDI_ROW_CHAT_HEADER;

// Row flags: bit 0 starts a conversation's run on a local day, bit 3 is a
// call, 16 and 32 are the "SHOW_OLDER" and "SHOW_NEWER" marker rows; other
// bits are carried unchanged.
inline constexpr int kRowStartsRun = 1;
inline constexpr int kRowContinuesRun = 2;
inline constexpr int kRowCall = 8;
inline constexpr int kRowShowOlder = 16;
inline constexpr int kRowShowNewer = 32;

// The grid paints a row this many pixels wider on each side than the width
// it measured it at, so the row's own border falls outside the client.
inline constexpr int kRowPaintOverhang = 1;

// One line of the message grid: an icon, the sender's display name and the
// time on one line, the message text below, in the styles of the table
// (kind 1 incoming, 0 outgoing; any other kind paints in the all-zero
// style). Rows are owned by a RowList.
class DG_ROW {
public:
    DG_ROW(int kind, int flags);
    virtual ~DG_ROW() = default;
    DG_ROW(const DG_ROW&) = delete;
    DG_ROW& operator=(const DG_ROW&) = delete;

    // Fills the rectangle (the selection colour or the message style's
    // background), then draws the content.
    void Paint(HDC dc, const RECT& rect, const ColorAttributes* styles);
    // Sets width and height (and for a start row the band) for the width
    // of `rect`; the text then fits a Paint rectangle kRowPaintOverhang
    // wider on each side, as the grid paints rows.
    virtual void Measure(HDC dc, const RECT& rect, const ColorAttributes* styles);
    // Height of what the row paints above its message (the date band).
    virtual int GetExtra() const { return 0; }
    int GetFlags() const { return flags; }
    virtual void DrawContent(HDC dc, const RECT& rect, const ColorAttributes* styles);

    // Stores the time and the locale's date and time text ("%x %X" in the
    // user's locale); both texts stay empty when it has no local time.
    void SetTime(std::int64_t unixTime);

    std::wstring text;           // plain message text
    std::wstring senderDisplay;  // shown
    std::wstring senderName;     // the sender's account name
    std::int64_t time = 0;
    std::tm localTime{};
    bool hasLocalTime = false;
    std::wstring timeText;
    int width = 0;
    int height = 0;
    int kind;
    bool selected = false;
    int conversationId = 0;
    int messageId = 0;  // the messenger's skype_id; 0 for a marker row
    int rowId = 0;      // Messages.id: orders the messages of one second
    int headerWidth = 0;
    int headerHeight = 0;  // the sender/time line's height at the last measure
    int measureGeneration = 0;  // the grid's layout generation at the last measure
    int flags;
    std::int64_t day = 0;

protected:
    // The sender/time line at (L, T): icon, name left, time right, the time
    // cut before the name when the line is too narrow. Returns its height.
    int DrawHeader(HDC dc, const RECT& rect, const ColorAttributes* styles, int icon);
    // The text below a header of height h drawn at `top`.
    void DrawMessageText(HDC dc, const RECT& rect, int top, const ColorAttributes* styles);
    // Width of the sender/time line (sets headerWidth) and its height.
    SIZE MeasureHeader(HDC dc, const ColorAttributes* styles);
    virtual int HeaderIcon() const { return (flags & kRowCall) ? kCallIconId : kMessageIconId; }
};

// The first row of a conversation's run on one day: a band with the date
// and the conversation's text above the message, while its flags say it
// starts the run (rows merged above it may take that over; it is measured
// again then and draws as a plain row).
class DG_StartChatRow : public DG_ROW {
public:
    using DG_ROW::DG_ROW;
    void Measure(HDC dc, const RECT& rect, const ColorAttributes* styles) override;
    int GetExtra() const override { return bandHeight; }
    void DrawContent(HDC dc, const RECT& rect, const ColorAttributes* styles) override;

    std::wstring conversationText;  // set by the creator
    std::wstring bandText;          // date, "\n", conversation text; rebuilt by Measure
    int bandHeight = 0;
};

// A message row of a call: always the call icon.
class DG_CallChatRow : public DG_ROW {
public:
    using DG_ROW::DG_ROW;

protected:
    int HeaderIcon() const override { return kCallIconId; }
};

// How many characters of the sender's name and of the time text fit a
// sender/time line `available` pixels wide: characters of average width are
// cut, from the end of the time text first, then from the end of the name.
// An average of 0 (no text, or glyphs narrower than a pixel) cuts nothing.
struct HeaderFit {
    std::size_t nameLength;
    std::size_t timeLength;
};
HeaderFit FitHeader(int nameWidth, std::size_t nameLength, int timeWidth, std::size_t timeLength, int available);

// How much of a message a row measures and draws: wrapping a text of a
// megabyte takes seconds at every layout and paint, and a row could never
// show it whole anyway. The in-place viewer and the copy commands take the
// row's whole text.
inline constexpr std::size_t kRowTextLimit = 4000;  // characters
inline constexpr std::size_t kRowLineLimit = 100;   // lines
// The text itself when it is within both limits; otherwise its start up to
// the first limit reached (a surrogate pair is never split), followed by an ellipsis.
std::wstring RowTextShown(const std::wstring& text);

// Size of `text` drawn word-wrapped within `rect` in the style's font, with
// the rows' margins of 5; (0, 0) for empty text.
SIZE MeasureRowText(HDC dc, const std::wstring& text, const RECT& rect, const ColorAttribute& style);
