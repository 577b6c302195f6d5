#include "MessageGrid.h"

#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Clipboard.h"
#include "ClipboardText.h"
#include "ColorAttributes.h"
#include "DateFormatter.h"
#include "GridReport.h"
#include "GridReportTesting.h"
#include "Commander.h"
#include "MemoryIniFile.h"
#include "PopulatedHistory.h"
#include "SeamFakes.h"
#include "StoreTestSupport.h"
#include "TestWindows.h"
#include "UiTesting.h"
#include "UnwritableHistory.h"
#include "ViewerWindowResources.h"
#include "WindowMessages.h"

namespace {

// Records what the grid asks of the window.
class StandInCommander : public Commander {
public:
    void SelectMessage(int, int) override {}
    bool DeleteChats(const std::vector<int>&, const std::optional<DeletionPeriod>&, const std::wstring&) override {
        return false;
    }
    void DropBookmark(int messageId) override { dropped.push_back(messageId); }
    void GetBookmarkTexts(const std::vector<int>& ids, std::vector<std::wstring>& texts) override {
        texts.clear();
        for (int id : ids)
            if (id == 1005) texts.push_back(L"first bookmark");
    }
    std::vector<int> dropped;
};

void PressKeys(std::initializer_list<int> held) {
    BYTE keys[256] = {};
    for (int key : held) keys[key] = 0x80;
    SetKeyboardState(keys);
}

// What a window shows: its client area, or the whole window with its frame
// and scroll bar, as 32-bit pixels top to bottom.
struct Shown {
    int width = 0;
    int height = 0;
    std::vector<DWORD> bits;
};
Shown Pixels(HWND window, bool wholeWindow) {
    RECT area{};
    if (wholeWindow) {
        GetWindowRect(window, &area);
        OffsetRect(&area, -area.left, -area.top);
    } else {
        GetClientRect(window, &area);
    }
    Shown shown;
    shown.width = area.right;
    shown.height = area.bottom;
    HDC source = wholeWindow ? GetWindowDC(window) : GetDC(window);
    HDC copy = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = shown.width;
    info.bmiHeader.biHeight = -shown.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib) {
        HGDIOBJ old = SelectObject(copy, dib);
        BitBlt(copy, 0, 0, shown.width, shown.height, source, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        for (int i = 0; i < shown.width * shown.height; ++i) shown.bits.push_back(pixels[i] & 0xFFFFFF);
        SelectObject(copy, old);
        DeleteObject(dib);
    }
    DeleteDC(copy);
    ReleaseDC(window, source);
    return shown;
}

// How many pixels the row draws below its rectangle when painted alone on
// white, as wide and tall as the grid painted it, with room below.
int InkBelowRow(DG_ROW& row, const RECT& painted, HWND grid, const ColorAttributes& styles) {
    const int width = painted.right, height = painted.bottom - painted.top;
    HDC screen = GetDC(grid);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(grid, screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height * 3;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) {
        DeleteDC(dc);
        ADD_FAILURE() << "no bitmap";
        return 0;
    }
    HGDIOBJ old = SelectObject(dc, dib);
    const RECT all{0, 0, width, height * 3};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    row.Paint(dc, RECT{painted.left, 0, painted.right, height}, &styles);
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    int ink = 0;
    for (int y = height + 1; y < height * 3; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) ++ink;
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    return ink;
}

// Rows of a conversation with messages ids first, first + 1, ...
RowList MakeRows(int first, int count) {
    RowList rows;
    for (int id = first; id < first + count; ++id) {
        auto row = std::make_unique<DG_ROW>(id % 2, 0);
        row->text = L"message " + std::to_wstring(id);
        row->senderDisplay = id % 2 ? L"Alice" : L"Me Myself";
        row->senderName = id % 2 ? L"alice" : L"me";
        row->SetTime(statementstest::kAliceStart + (id - first) * 6 * statementstest::kHour);
        row->conversationId = 10;
        row->messageId = id;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Rows of Alice's conversation (messages 1001 to 1010 of the populated
// history) in a grid inside a top-level window.
class MessageGridTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::MemoryIniFile ini;
        m_styles.Load(ini);
        ASSERT_TRUE(m_host.CreateTopLevel(L"grid", L"KvGridTestHost"));
        m_host.map.On(wm::WM_ROWS_CHANGED, [](winui::Message&) { return LRESULT{1}; });
        ShowWindow(m_host.Handle(), SW_SHOW);
        m_grid.SetCommander(&m_commander);
        m_grid.SetStyles(&m_styles);
        m_grid.SetConfirm([this](const std::wstring&, const std::vector<std::wstring>& bookmarked) {
            m_asked.push_back(bookmarked);
            return true;
        });
        ASSERT_TRUE(m_grid.Create(m_host.Handle(), m_host.Handle()));
        SetWindowPos(m_grid.Handle(), nullptr, 0, 0, 380, 280, SWP_NOZORDER);
        m_rows = MakeRows(1001, 10);
        PressKeys({});
    }
    void TearDown() override { PressKeys({}); }

    void SetTwentyPointFonts(std::initializer_list<ColorAttributes::Index> indexes) {
        HDC screen = GetDC(nullptr);
        const int twentyPoints = -MulDiv(20, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
        for (ColorAttributes::Index index : indexes) {
            ColorAttribute style = m_styles.At(index);
            style.font.lfHeight = twentyPoints;
            m_styles.SetAttribute(index, style);
        }
    }

    std::vector<int> SelectedIds() {
        std::vector<int> ids;
        for (const DG_ROW* row : m_grid.GetSelectedRows()) ids.push_back(row->messageId);
        return ids;
    }

    statementstest::OpenedHistory m_history;
    ColorAttributes m_styles;
    StandInCommander m_commander;
    winui::testing::MapWindow m_host;
    MessageGrid m_grid;
    RowList m_rows;
    std::vector<std::vector<std::wstring>> m_asked;
};

TEST_F(MessageGridTest, ShowsTheNewestRowsAndPaintsEachOne) {
    m_grid.SetRows(&m_rows, {10});
    RedrawWindow(m_grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const auto& drawn = m_grid.DrawnIds();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), 1010) << "the page's newest message is at the bottom";
    ASSERT_NE(m_grid.CurrentRow(), nullptr);
    EXPECT_EQ(m_grid.CurrentRow()->messageId, 1010);

    // Copy of the client area: every drawn row has ink, an empty grid none.
    auto inkRows = [this] {
        // Let the display catch up with what was drawn.
        winui::testing::PumpUntil([] { return false; }, 300);
        int ink = 0;
        for (DWORD pixel : Pixels(m_grid.Handle(), false).bits)
            if ((pixel & 0xFFFFFF) != 0xFFFFFF) ++ink;
        return ink;
    };
    EXPECT_GT(inkRows(), 100);
    m_grid.ResetRows();
    RedrawWindow(m_grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(m_grid.DrawnIds().empty());
}

// A page paints only what it must (the scroll bar only when it looks
// different), yet what it leaves on screen is what a full repaint of the
// same position draws: rows, focus rectangle and scroll bar alike.
TEST_F(MessageGridTest, APageShowsWhatAFullRepaintShows) {
    m_grid.SetRows(&m_rows, {10});
    RedrawWindow(m_grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    auto settle = [] { winui::testing::PumpUntil([] { return false; }, 100); };
    auto thumb = [this] {
        SCROLLBARINFO info{};
        info.cbSize = sizeof(info);
        GetScrollBarInfo(m_grid.Handle(), OBJID_VSCROLL, &info);
        return info.xyThumbTop;
    };
    struct Step {
        const char* name;
        UINT message;
        WPARAM code;
    };
    const Step steps[] = {
        {"Page Up key", WM_KEYDOWN, VK_PRIOR},   {"Page Up key", WM_KEYDOWN, VK_PRIOR},
        {"line up", WM_VSCROLL, SB_LINEUP},      {"Page Down", WM_VSCROLL, SB_PAGEDOWN},
        {"Page Down key", WM_KEYDOWN, VK_NEXT},  {"Page Up", WM_VSCROLL, SB_PAGEUP},
        {"Page Up", WM_VSCROLL, SB_PAGEUP},      {"Page Up (at the top)", WM_VSCROLL, SB_PAGEUP},
    };
    std::vector<int> thumbs{thumb()};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        SendMessageW(m_grid.Handle(), step.message, step.code, step.message == WM_KEYDOWN ? 1 : 0);
        settle();
        const Shown paged = Pixels(m_grid.Handle(), true);
        const std::vector<int> drawn = m_grid.DrawnIds();
        thumbs.push_back(thumb());

        // Everything drawn anew: the rows into the back buffer, the frame.
        SendMessageW(m_grid.Handle(), wm::WM_GRID_INVALIDATE, 0, 0);
        RedrawWindow(m_grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        settle();
        const Shown full = Pixels(m_grid.Handle(), true);
        EXPECT_EQ(m_grid.DrawnIds(), drawn);
        ASSERT_EQ(paged.bits.size(), full.bits.size());
        ASSERT_FALSE(full.bits.empty());
        std::size_t differ = 0, first = 0;
        for (std::size_t i = 0; i < full.bits.size(); ++i) {
            if (paged.bits[i] == full.bits[i]) continue;
            if (differ++ == 0) first = i;
        }
        EXPECT_EQ(differ, 0u) << "first at x=" << first % full.width << " y=" << first / full.width << " of "
                              << full.width << "x" << full.height;
    }
    // The pages moved the thumb both ways, so the bar was drawn anew too.
    EXPECT_NE(*std::min_element(thumbs.begin(), thumbs.end()), *std::max_element(thumbs.begin(), thumbs.end()));
    EXPECT_EQ(m_grid.DrawnIds().front(), 1001) << "the last pages reached the top";
}

// A frame paint (the scroll bar coming or going) shows the rows as they are
// now, as a paint of the client does, but nothing of a list that is still
// being loaded while the grid is frozen.
TEST_F(MessageGridTest, AFramePaintShowsTheRowsUnlessTheGridIsFrozen) {
    m_grid.SetRows(&m_rows, {10});
    RedrawWindow(m_grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    const std::vector<int> first = m_grid.DrawnIds();
    ASSERT_FALSE(first.empty());
    // Only the frame is painted: the client's own paint is called off. The
    // paint is sent, so it has been handled when the send returns.
    auto paintFrameOnly = [this] {
        ValidateRect(m_grid.Handle(), nullptr);
        SendMessageW(m_grid.Handle(), WM_NCPAINT, 1, 0);
    };

    RowList frozenRows = MakeRows(3001, 3);
    m_grid.SetFrozen(true);
    m_grid.ResetRows();
    m_grid.SetRows(&frozenRows, {12});
    paintFrameOnly();
    EXPECT_EQ(m_grid.DrawnIds(), first) << "nothing drawn while frozen";
    m_grid.SetFrozen(false);
    UpdateWindow(m_grid.Handle());
    EXPECT_EQ(m_grid.DrawnIds(), (std::vector<int>{3001, 3002, 3003}));

    RowList other = MakeRows(2001, 3);
    m_grid.ResetRows();
    m_grid.SetRows(&other, {11});
    paintFrameOnly();
    EXPECT_EQ(m_grid.DrawnIds(), (std::vector<int>{2001, 2002, 2003}));
    const Shown framePainted = Pixels(m_grid.Handle(), false);
    SendMessageW(m_grid.Handle(), wm::WM_GRID_INVALIDATE, 0, 0);
    RedrawWindow(m_grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(framePainted.bits == Pixels(m_grid.Handle(), false).bits) << "the client shows what a paint shows";
}

// Rows the cache appends to the shown list are drawn by the next paint, with
// no input; while the grid is frozen (a reload) they wait for the thaw.
TEST_F(MessageGridTest, AddedRowsAreDrawnByTheNextPaintOrAfterTheThaw) {
    RowList rows = MakeRows(1001, 2);
    m_grid.SetRows(&rows, {10});
    RedrawWindow(m_grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_EQ(m_grid.DrawnIds(), (std::vector<int>{1001, 1002}));

    rows.push_back(std::move(MakeRows(1003, 1).front()));
    m_grid.ShowAddedRows();
    EXPECT_TRUE(winui::testing::PumpUntil([&] { return m_grid.DrawnIds().size() == 3; }, 5000));
    EXPECT_EQ(m_grid.DrawnIds(), (std::vector<int>{1001, 1002, 1003}));

    m_grid.SetFrozen(true);
    rows.push_back(std::move(MakeRows(1004, 1).front()));
    m_grid.ShowAddedRows();
    RedrawWindow(m_grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    EXPECT_EQ(m_grid.DrawnIds(), (std::vector<int>{1001, 1002, 1003})) << "nothing drawn while frozen";
    m_grid.SetFrozen(false);
    UpdateWindow(m_grid.Handle());
    EXPECT_EQ(m_grid.DrawnIds(), (std::vector<int>{1001, 1002, 1003, 1004}));
}

// Rows that arrive while no row is current make the newest current as a
// plain click would, whatever keys the user holds meanwhile: the held key
// neither leaves it unmarked (Ctrl) nor starts a range that the next arrow
// key grows (Shift). The same holds when they wait for the thaw.
TEST_F(MessageGridTest, AddedRowsMakeTheNewestCurrentWhateverKeysAreHeld) {
    struct Case {
        const char* what;
        int key;
        bool frozen;
    };
    const Case cases[] = {
        {"Shift held", VK_SHIFT, false},
        {"Ctrl held", VK_CONTROL, false},
        {"Shift held, shown at the thaw", VK_SHIFT, true},
        {"Ctrl held, shown at the thaw", VK_CONTROL, true},
    };
    // The rows the last paint drew in the selection colour, read from the
    // screen inside each drawn row, clear of its text and focus rectangle.
    auto drawnSelected = [this] {
        const Shown shown = Pixels(m_grid.Handle(), false);
        std::vector<int> ids;
        for (std::size_t i = 0; i < m_grid.DrawnIds().size(); ++i) {
            const RECT& rect = m_grid.DrawnRects()[i];
            const int x = rect.left + 3, y = std::max(0L, rect.top) + 3;
            if (y >= shown.height || shown.bits.empty()) continue;
            if (shown.bits[static_cast<std::size_t>(y * shown.width + x)] == 0xDCE6FA)
                ids.push_back(m_grid.DrawnIds()[i]);
        }
        return ids;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowList rows = MakeRows(1001, 2);
        m_grid.ResetRows();
        m_grid.SetRows(&rows, {10});
        m_grid.ClearSelection();
        RedrawWindow(m_grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_EQ(m_grid.CurrentRow(), nullptr);
        ASSERT_EQ(drawnSelected(), std::vector<int>{});

        PressKeys({c.key});
        if (c.frozen) m_grid.SetFrozen(true);
        rows.push_back(std::move(MakeRows(1003, 1).front()));
        m_grid.ShowAddedRows();
        if (c.frozen) m_grid.SetFrozen(false);
        UpdateWindow(m_grid.Handle());
        PressKeys({});
        ASSERT_EQ(m_grid.DrawnIds(), (std::vector<int>{1001, 1002, 1003}));
        std::optional<grid_report::GridReport> report = grid_report::testing::AskGridReport(m_grid.Handle());
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->currentId, 1003);
        EXPECT_EQ(report->selectedIds, (std::vector<int>{1003}));
        EXPECT_EQ(drawnSelected(), (std::vector<int>{1003})) << "the newest row is drawn marked";

        // The key was let go elsewhere: the grid never saw it come up.
        SendMessageW(m_grid.Handle(), WM_KEYDOWN, VK_UP, 1);
        report = grid_report::testing::AskGridReport(m_grid.Handle());
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->currentId, 1002);
        EXPECT_EQ(report->selectedIds, (std::vector<int>{1002})) << "Up moves the current row, it selects no range";
        EXPECT_EQ(drawnSelected(), (std::vector<int>{1002}));
    }
}

// A message that wraps is measured at the width it is drawn at: for texts
// from one line to a little over, none draws below its row, with the
// scroll bar shown and without it, in a plain row and a day's first row.
// The message font is large, so a line that does not fit shows far below.
TEST_F(MessageGridTest, AWrappedMessageIsDrawnInsideItsRow) {
    SetTwentyPointFonts({ColorAttributes::IncomingMessage, ColorAttributes::OutgoingMessage});
    struct Case {
        const char* what;
        int rows;
        bool startsRun;
    };
    const Case cases[] = {
        {"scroll bar shown", 10, false},
        {"scroll bar shown, a day's first row", 10, true},
        {"no scroll bar", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowList rows = MakeRows(4001, c.rows - 1);
        auto newest = c.startsRun ? std::make_unique<DG_StartChatRow>(1, kRowStartsRun) : std::make_unique<DG_ROW>(1, 0);
        newest->senderDisplay = L"Alice";
        newest->messageId = 5000;
        newest->SetTime(statementstest::kAliceStart);
        DG_ROW* row = newest.get();
        rows.push_back(std::move(newest));
        m_grid.ResetRows();
        m_grid.InvalidateLayout();
        m_grid.SetRows(&rows, {10});
        int overflows = 0;
        int oneLine = -1;
        std::size_t wrappedAt = 0;
        for (std::size_t length = 1; length < 400 && (wrappedAt == 0 || length < wrappedAt + 20); ++length) {
            // A word too long for a line breaks within: the last "g"s go down.
            row->text = std::wstring(length, L'i') + L"gg";
            m_grid.InvalidateLayout();
            m_grid.EnsureCurrentVisible();
            m_grid.Refresh();
            UpdateWindow(m_grid.Handle());
            const std::vector<int>& drawn = m_grid.DrawnIds();
            const auto at = std::find(drawn.begin(), drawn.end(), 5000);
            ASSERT_NE(at, drawn.end()) << "the newest row is drawn";
            const bool barShown = (GetWindowLongPtrW(m_grid.Handle(), GWL_STYLE) & WS_VSCROLL) != 0;
            ASSERT_EQ(barShown, c.rows > 1) << "the scroll bar is shown when the rows overflow";
            const int inkBelow = InkBelowRow(*row, m_grid.DrawnRects()[static_cast<std::size_t>(at - drawn.begin())],
                                             m_grid.Handle(), m_styles);
            if (inkBelow > 0 && overflows++ == 0)
                ADD_FAILURE() << length << " characters draw " << inkBelow << " pixels below the row";
            if (oneLine < 0) oneLine = row->height;
            if (wrappedAt == 0 && row->height > oneLine) wrappedAt = length;
        }
        EXPECT_EQ(overflows, 0);
        EXPECT_NE(wrappedAt, 0u) << "the text reached a second line";
    }
}

// Another process reads the rows shown through the report message; an asker
// that is no window gets nothing.
TEST_F(MessageGridTest, ReportsItsRowsToTheWindowThatAsks) {
    winui::testing::MapWindow asker;
    ASSERT_TRUE(asker.CreateMessageOnly(L"KvGridReportAsker"));
    std::vector<std::optional<grid_report::GridReport>> reports;
    asker.map.On(WM_COPYDATA, [&reports](winui::Message& message) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(message.lParam);
        if (copy->dwData != grid_report::kGridReportCopyTag) return LRESULT{0};
        reports.push_back(grid_report::DecodeGridReport(copy->lpData, copy->cbData));
        return LRESULT{1};
    });
    auto ask = [&] {
        return SendMessageW(m_grid.Handle(), grid_report::kGridReportMessage, reinterpret_cast<WPARAM>(asker.Handle()), 0);
    };

    EXPECT_EQ(ask(), 1);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(reports[0].has_value());
    EXPECT_TRUE(reports[0]->rowIds.empty());
    EXPECT_EQ(reports[0]->currentId, -1);

    m_grid.SetRows(&m_rows, {10});
    m_grid.SelectByIds({1004});
    EXPECT_EQ(ask(), 1);
    ASSERT_EQ(reports.size(), 2u);
    ASSERT_TRUE(reports[1].has_value());
    const grid_report::GridReport& report = *reports[1];
    EXPECT_EQ(report.rowIds, (std::vector<int>{1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}));
    EXPECT_EQ(report.selectedIds, (std::vector<int>{1004}));
    EXPECT_EQ(report.currentId, 1004);
    EXPECT_FALSE(report.filtering);
    ASSERT_FALSE(report.visibleIds.empty());
    EXPECT_LT(report.visibleIds.size(), report.rowIds.size()) << "the grid is too short for all ten";
    for (int id : report.visibleIds) EXPECT_GE(id, 1001);

    // Paging down from the top shows later rows.
    for (int i = 0; i < 5; ++i) SendMessageW(m_grid.Handle(), WM_VSCROLL, SB_PAGEUP, 0);
    ask();
    const std::vector<int> top = reports.back()->visibleIds;
    SendMessageW(m_grid.Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    ask();
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), 1001);
    ASSERT_FALSE(reports.back()->visibleIds.empty());
    EXPECT_GT(reports.back()->visibleIds.front(), top.front());

    HWND gone = asker.Handle();
    DestroyWindow(gone);
    EXPECT_EQ(SendMessageW(m_grid.Handle(), grid_report::kGridReportMessage, reinterpret_cast<WPARAM>(gone), 0), 0);
}

TEST_F(MessageGridTest, HeldCtrlAddsEachRowOnceAndDeleteRemovesEachOnce) {
    m_grid.SetRows(&m_rows, {10});
    m_grid.SelectByIds({1009});
    PressKeys({VK_CONTROL});
    for (int i = 0; i < 10; ++i) SendMessageW(m_grid.Handle(), WM_KEYDOWN, VK_CONTROL, i ? 0x40000001 : 1);
    EXPECT_EQ(SelectedIds(), (std::vector<int>{1009}));
    SendMessageW(m_grid.Handle(), WM_KEYUP, VK_CONTROL, 0xC0000001);
    PressKeys({});

    SendMessageW(m_grid.Handle(), WM_COMMAND, ID_DELETE, 0);
    EXPECT_EQ(m_rows.size(), 9u);
    EXPECT_EQ(m_commander.dropped, (std::vector<int>{1009}));
    EXPECT_EQ(m_history.Value(L"select isdeleted from Messages where skype_id = 1009"), L"1");
    EXPECT_EQ(m_grid.CurrentRow(), nullptr) << "no row is current after a deletion";
}

// A delete the history cannot take leaves every row drawn and selected as
// it was and says why; once the history can be written the same delete
// goes through.
TEST_F(MessageGridTest, ADeleteThatIsNotWrittenLeavesTheRowsDrawnAndSaysWhy) {
    const std::vector<int> selections[] = {{1010}, {1008, 1009, 1010}};
    // Clicked, or a range picked with Shift and Down as a user does.
    auto select = [this](const std::vector<int>& ids) {
        m_grid.MakeCurrent(m_grid.FindRowById(ids.front()));
        PressKeys({VK_SHIFT});
        SendMessageW(m_grid.Handle(), WM_KEYDOWN, VK_SHIFT, 1);
        for (std::size_t i = 1; i < ids.size(); ++i) SendMessageW(m_grid.Handle(), WM_KEYDOWN, VK_DOWN, 1);
        SendMessageW(m_grid.Handle(), WM_KEYUP, VK_SHIFT, 0xC0000001);
        PressKeys({});
    };
    auto paintedReport = [this] {
        RedrawWindow(m_grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return grid_report::testing::AskGridReport(m_grid.Handle());
    };
    for (const statementstest::UnwritableCase& c : statementstest::kUnwritableCases) {
        for (const std::vector<int>& selected : selections) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(selected.size()) + " row(s)");
            RowList rows = MakeRows(1001, 10);
            m_grid.SetRows(&rows, {10});
            select(selected);
            const std::optional<grid_report::GridReport> before = paintedReport();
            ASSERT_TRUE(before.has_value());
            ASSERT_EQ(before->selectedIds, selected);
            for (int id : selected)
                ASSERT_NE(std::find(before->drawnIds.begin(), before->drawnIds.end(), id), before->drawnIds.end());

            testsupport::FakeMessageBoxes boxes;
            {
                statementstest::UnwritableHistory unwritable(m_history, c.how);
                const std::size_t told = boxes.Calls().size();
                SendMessageW(m_grid.Handle(), WM_COMMAND, ID_DELETE, 0);
                const std::optional<grid_report::GridReport> after = paintedReport();
                ASSERT_TRUE(after.has_value());
                EXPECT_EQ(after->drawnIds, before->drawnIds) << "the rows are still drawn";
                EXPECT_EQ(after->rowIds, before->rowIds);
                EXPECT_EQ(after->selectedIds, selected) << "selected as they were";
                EXPECT_EQ(m_grid.RowCount(), 10u) << "the status bar's count";
                EXPECT_TRUE(m_commander.dropped.empty()) << "the bookmarks tree is left alone";
                const auto calls = boxes.Calls();
                ASSERT_EQ(calls.size(), told + 1) << "one notice";
                EXPECT_NE(calls.back().text.find(L"The history database " + m_history.Path() + L" "), std::wstring::npos);
                EXPECT_NE(calls.back().text.find(c.reason), std::wstring::npos);
            }
            EXPECT_EQ(m_history.Value(L"select count(*) from Messages where conv_id = 10 and isdeleted is null"), L"58")
                << "the file is unchanged";

            // Written again, the same delete goes through.
            SendMessageW(m_grid.Handle(), WM_COMMAND, ID_DELETE, 0);
            const std::optional<grid_report::GridReport> deleted = paintedReport();
            ASSERT_TRUE(deleted.has_value());
            for (int id : selected) {
                EXPECT_EQ(std::find(deleted->rowIds.begin(), deleted->rowIds.end(), id), deleted->rowIds.end()) << id;
                EXPECT_EQ(std::find(deleted->drawnIds.begin(), deleted->drawnIds.end(), id), deleted->drawnIds.end())
                    << id;
            }
            EXPECT_EQ(m_commander.dropped, selected);
            EXPECT_EQ(m_history.Value(L"select count(*) from Messages where conv_id = 10 and isdeleted is null"),
                      std::to_wstring(58 - selected.size()));
            EXPECT_EQ(boxes.Calls().size(), c.how == statementstest::Unwritable::NewerVersion ? 2u : 1u)
                << "a delete that went through tells nothing";
            // The next case starts from the fixture again.
            m_grid.ResetRows();
            m_history.Execute(L"update Messages set isdeleted = null where skype_id between 1008 and 1010");
            m_commander.dropped.clear();
        }
    }
}

TEST_F(MessageGridTest, DeletingABookmarkedMessageAsksWithItsText) {
    m_grid.SetRows(&m_rows, {10});
    m_grid.SelectByIds({1005});
    SendMessageW(m_grid.Handle(), WM_COMMAND, ID_DELETE, 0);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0], (std::vector<std::wstring>{L"first bookmark"}));
}

TEST_F(MessageGridTest, TheViewerClosesWithEscapeAndDeletesTheMessageItShows) {
    SetThemeLibraryLoaderForTests(nullptr);
    m_grid.SetRows(&m_rows, {10});
    if (!m_grid.Viewer()) GTEST_SKIP() << "no rich edit control";
    DG_ROW* shown = m_grid.FindRowById(1008);
    m_grid.MakeCurrent(shown);
    m_grid.OpenViewer(shown);
    ASSERT_TRUE(m_grid.ViewerShown());
    wchar_t text[64] = {};
    GetWindowTextW(m_grid.Viewer(), text, 64);
    EXPECT_STREQ(text, L"message 1008");

    // Escape closes it by a private message; the selection stays.
    SendMessageW(m_grid.Viewer(), WM_KEYDOWN, VK_ESCAPE, MAKELPARAM(1, 0));
    winui::testing::PumpUntil([this] { return !m_grid.ViewerShown(); }, 2000);
    EXPECT_FALSE(m_grid.ViewerShown());
    EXPECT_EQ(m_grid.CurrentRow(), shown);

    // Delete from its menu deletes the message shown, whatever is selected.
    m_grid.OpenViewer(shown);
    m_grid.SelectByIds({1002});
    SendMessageW(m_grid.Viewer(), WM_COMMAND, ID_DELETE, 0);
    winui::testing::PumpUntil([this] { return m_rows.size() == 9u; }, 2000);
    EXPECT_EQ(m_grid.FindRowById(1008), nullptr);
    EXPECT_NE(m_grid.FindRowById(1002), nullptr);
    SetThemeLibraryLoaderForTests(nullptr);
}

TEST_F(MessageGridTest, TheViewerAndTheCopyGetTheWholeOfAMessageTheRowShowsInPart) {
    std::wstring megabyte;
    while (megabyte.size() < (1u << 20)) megabyte += L"words of a long message ";
    // Beyond the row's part and a rich edit's default limit, in lines, which
    // the viewer wraps one by one (one paragraph of a megabyte would take
    // Wine's rich edit minutes).
    std::wstring manyLines;
    while (manyLines.size() < 40000) manyLines += L"a line of a long message\n";
    m_rows[9]->text = megabyte;
    m_rows[8]->text = manyLines;
    m_grid.SetRows(&m_rows, {10});
    DG_ROW* longest = m_grid.FindRowById(1010);
    DG_ROW* inLines = m_grid.FindRowById(1009);
    ASSERT_NE(longest, nullptr);
    ASSERT_NE(inLines, nullptr);
    EXPECT_LT(longest->height, 4000) << "the row measures the message's start only";

    m_grid.SelectByIds({1010});
    SendMessageW(m_grid.Handle(), WM_COMMAND, ID_COPY, 0);
    EXPECT_NE(testsupport::ClipboardText().value_or(L"").find(megabyte + L"\r\n"), std::wstring::npos);

    if (!m_grid.Viewer()) GTEST_SKIP() << "no rich edit control";
    m_grid.MakeCurrent(inLines);
    m_grid.OpenViewer(inLines);
    ASSERT_TRUE(m_grid.ViewerShown());
    // Line breaks may come back as two characters.
    EXPECT_GE(GetWindowTextLengthW(m_grid.Viewer()), static_cast<int>(manyLines.size()));
}

// The viewer never stays over rows that moved or went: a layout, a new
// list, a reload and a published selection each close it and tell the owner.
TEST_F(MessageGridTest, TheViewerClosesWheneverItsRowsMayMove) {
    std::vector<WORD> codes;
    m_host.map.On(WM_COMMAND, [&codes](winui::Message& message) {
        codes.push_back(HIWORD(message.wParam));
        return LRESULT{0};
    });
    m_grid.SetRows(&m_rows, {10});
    if (!m_grid.Viewer()) GTEST_SKIP() << "no rich edit control";
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a layout", [this] { m_grid.RecalcLayout(); }},
        {"a list handed over", [this] { m_grid.SetRows(&m_rows, {10}); }},
        {"the rows dropped", [this] { m_grid.ResetRows(); }},
        {"a reload starting", [this] { m_grid.OnBeforeReload({10}); }},
        {"a published time", [this] { m_grid.OnSelectTime(m_rows[3]->time); }},
        {"a published message", [this] { m_grid.OnSelectItem(1002); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (m_grid.RowCount() == 0) m_grid.SetRows(&m_rows, {10});
        DG_ROW* shown = m_grid.FindRowById(1008);
        m_grid.MakeCurrent(shown);
        m_grid.OpenViewer(shown);
        ASSERT_TRUE(IsWindowVisible(m_grid.Viewer()));
        codes.clear();
        c.change();
        EXPECT_FALSE(m_grid.ViewerShown());
        EXPECT_FALSE(IsWindowVisible(m_grid.Viewer()));
        EXPECT_EQ(std::count(codes.begin(), codes.end(), WORD{2}), 1) << "\"in-place viewer closed\" once";
    }
}

// With 20 pt fonts the viewer shows the row's text in the row's message
// font, its top just below the sender/time line as tall as that font makes it.
TEST_F(MessageGridTest, TheViewerSitsOnTheRowsTextInItsMessageFont) {
    SetTwentyPointFonts({ColorAttributes::IncomingName, ColorAttributes::IncomingMessage});
    m_grid.InvalidateLayout();
    RowList one;
    one.push_back(std::move(m_rows[0]));  // message 1001, incoming
    m_grid.SetRows(&one, {10});
    if (!m_grid.Viewer()) GTEST_SKIP() << "no rich edit control";
    DG_ROW* row = one.front().get();
    m_grid.OpenViewer(row);
    ASSERT_TRUE(m_grid.ViewerShown());

    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    SendMessageW(m_grid.Viewer(), EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    EXPECT_NEAR(format.yHeight, 20 * 20, 20) << "twips of the 20 pt message font";
    EXPECT_STREQ(format.szFaceName, m_styles.At(ColorAttributes::IncomingMessage).font.lfFaceName);

    // The sender/time line is as tall as the time text in the sender's font.
    HDC dc = GetDC(m_grid.Handle());
    HFONT nameFont = CreateFontIndirectW(&m_styles.At(ColorAttributes::IncomingName).font);
    HGDIOBJ old = SelectObject(dc, nameFont);
    SIZE line{};
    GetTextExtentPoint32W(dc, row->timeText.c_str(), static_cast<int>(row->timeText.size()), &line);
    SelectObject(dc, old);
    DeleteObject(nameFont);
    ReleaseDC(m_grid.Handle(), dc);
    ASSERT_GT(line.cy, 20);
    RECT placed{};
    GetWindowRect(m_grid.Viewer(), &placed);
    MapWindowPoints(nullptr, m_grid.Handle(), reinterpret_cast<POINT*>(&placed), 2);
    // The only row is at the top; it draws its text 6 pixels below the line.
    EXPECT_EQ(placed.top, line.cy + 6 + 1);
}

// A found row becomes current while the rows selected before keep their
// marks, and the commands act on all of them.
TEST_F(MessageGridTest, FindingARowKeepsTheOtherSelectedRows) {
    m_grid.SetRows(&m_rows, {10});
    m_grid.MakeCurrent(m_grid.FindRowById(1002));
    PressKeys({VK_SHIFT});
    SendMessageW(m_grid.Handle(), WM_KEYDOWN, VK_SHIFT, 1);
    SendMessageW(m_grid.Handle(), WM_KEYDOWN, VK_DOWN, 1);
    SendMessageW(m_grid.Handle(), WM_KEYDOWN, VK_DOWN, 1);
    SendMessageW(m_grid.Handle(), WM_KEYUP, VK_SHIFT, 0xC0000001);
    PressKeys({});
    m_grid.FindNext(L"message 1008", false);
    const std::optional<grid_report::GridReport> report = grid_report::testing::AskGridReport(m_grid.Handle());
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->currentId, 1008);
    EXPECT_EQ(report->selectedIds, (std::vector<int>{1002, 1003, 1008})) << "1004, current before, lost its mark";
    EXPECT_EQ(SelectedIds(), (std::vector<int>{1002, 1003, 1008}));
}

TEST_F(MessageGridTest, TheViewerWorksPlainWithoutVisualStyles) {
    SetThemeLibraryLoaderForTests([]() -> HMODULE { return nullptr; });
    MessageGrid plain;
    ASSERT_TRUE(plain.Create(m_host.Handle(), m_host.Handle()));
    if (plain.Viewer()) {
        EXPECT_EQ(winui::Window::FromHandle(plain.Viewer()), nullptr) << "not subclassed";
    }
    SetThemeLibraryLoaderForTests(nullptr);
}

// The theme library is loaded once for every viewer and freed with the
// last one.
TEST(GridThemeLibraryTest, IsFreedWhenTheLastViewerGoes) {
    const HMODULE library = LoadLibraryExW(L"UxTheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) GTEST_SKIP() << "no UxTheme.dll";
    int loads = 0;
    std::vector<HMODULE> freed;
    SetThemeLibraryLoaderForTests(
        [&loads, library] {
            ++loads;
            return library;
        },
        [&freed](HMODULE module) { freed.push_back(module); });
    winui::testing::MapWindow host;
    ASSERT_TRUE(host.CreateTopLevel(L"grids", L"KvGridThemeTestHost"));
    {
        MessageGrid first, second;
        ASSERT_TRUE(first.Create(host.Handle(), host.Handle()));
        ASSERT_TRUE(second.Create(host.Handle(), host.Handle()));
        if (!first.Viewer() || !second.Viewer()) GTEST_SKIP() << "no rich edit control";
        EXPECT_EQ(loads, 1) << "once for both viewers";
        first.Destroy();
        EXPECT_TRUE(freed.empty()) << "the second viewer still uses it";
        second.Destroy();
        EXPECT_EQ(freed, std::vector<HMODULE>{library});
        MessageGrid third;
        ASSERT_TRUE(third.Create(host.Handle(), host.Handle()));
        EXPECT_EQ(loads, 2) << "a new viewer loads it again";
        third.Destroy();
        EXPECT_EQ(freed.size(), 2u);
    }
    SetThemeLibraryLoaderForTests(nullptr);
    FreeLibrary(library);
}

TEST_F(MessageGridTest, RightClicksKeepNoDrawingObjects) {
    m_grid.SetRows(&m_rows, {10});
    winui::testing::PopupMenuPicker picker(0u);
    const POINT at{20, 200};
    SendMessageW(m_grid.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 50; ++i) SendMessageW(m_grid.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    for (int i = 0; i < 20; ++i) SetWindowPos(m_grid.Handle(), nullptr, 0, 0, 300 + i, 250 + i, SWP_NOZORDER);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before + 2);
    ASSERT_FALSE(picker.Shown().empty());
    EXPECT_EQ(picker.Shown().back().back().text, L"Add bookmark");
}

std::wstring ClipboardText() { return testsupport::ClipboardText().value_or(L""); }

// Run by the German entry (LC_ALL=de_DE.UTF-8, Europe/Berlin): the copied
// header carries the German date and the summer hour, and the process's C
// locale is never switched.
TEST_F(MessageGridTest, CopyShowsTheLocalDateAndSummerHour) {
    statementstest::UseWindowsTimeZone();
    if (!statementstest::IsBerlinTimeZone()) GTEST_SKIP() << "needs Europe/Berlin";
    std::setlocale(LC_ALL, "C");
    // Message 1020: 2024-04-01 18:00 UTC, 20:00 summer time in Berlin.
    m_rows[9]->messageId = 1020;
    m_rows[9]->SetTime(statementstest::kAliceStart + 19 * 6 * statementstest::kHour);
    m_grid.SetRows(&m_rows, {10});
    m_grid.SelectByIds({1020});
    SendMessageW(m_grid.Handle(), WM_COMMAND, ID_COPY, 0);
    const std::wstring copied = ClipboardText();
    EXPECT_EQ(copied.find(L"Me Myself, "), 0u) << testing::PrintToString(copied);
    const std::int64_t time = statementstest::kAliceStart + 19 * 6 * statementstest::kHour;
    // The summer hour in any locale's form ("20:00", "8:00:00 PM").
    ASSERT_EQ(UserDateFormatter().FormatLocal(time, L"%H:%M"), L"20:00");
    EXPECT_NE(copied.find(UserDateFormatter().DateAndTime(time)), std::wstring::npos) << testing::PrintToString(copied);
    wchar_t language[32] = {};
    GetEnvironmentVariableW(L"LC_ALL", language, 32);
    if (std::wstring(language).rfind(L"de_", 0) == 0) {
        // German day.month.year ("1.4.2024" under Wine) and the summer hour.
        EXPECT_NE(copied.find(L".4.2024 20:00"), std::wstring::npos) << testing::PrintToString(copied);
    }
    EXPECT_NE(copied.find(L":\r\nmessage 1010\r\n"), std::wstring::npos);
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

}  // namespace
