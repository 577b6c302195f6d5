/*
 * Hosts the message rows in a child window. A GridView does the layout, scrolling and selection,
 * and this class turns window messages into calls on it, paints through a back buffer and keeps
 * the scroll bar in step. Rows come from a cache list (SetRows, MergeAroundPage) or from the
 * filter's own list m_filtered, and the view asks for more pages through ReachPage. RecalcLayout
 * is the hub: it hides the viewer, lays out, updates the bar and marks the buffer dirty, and Paint
 * redraws rows only when dirty. Selection changes and row commands go to the notify window as
 * WM_COMMAND codes and private messages.
 */
#include "MessageGrid.h"

#include <windowsx.h>

#include <algorithm>

#include <richedit.h>

#include "Clipboard.h"
#include "ColorAttributes.h"
#include "Commander.h"
#include "DeletionStatements.h"
#include "GridFind.h"
#include "GridReport.h"
#include "HistoryCache.h"
#include "MenuBitmap.h"
#include "MessagePages.h"
#include "MessageSearch.h"
#include "ModulePath.h"
#include "PopupMenu.h"
#include "RemoveMessageDialog.h"
#include "ScrollBarLook.h"
#include "Resources.h"
#include "Trace.h"
#include "ViewerWindowResources.h"
#include "WindowMessages.h"

namespace {

constexpr wchar_t kDeleteQuestion[] = L"All selected messages will be deleted from Kelvarin database.";
// Notification codes in the high word of the WM_COMMAND the grid sends.
constexpr WORD kSelectionChanged = 1;
constexpr WORD kViewerClosed = 2;
constexpr WORD kRowDeleted = 4;

// Built once on first use. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, which opens the viewer and
// which Enter imitates.
const winui::WindowClassTraits& GridClass() {
    static const winui::WindowClassTraits traits = [] {
        winui::WindowClassTraits t;
        t.name = L"KelvarinMessageGrid";
        t.style = CS_DBLCLKS;
        t.background = nullptr;  // the back buffer paints everything
        return t;
    }();
    return traits;
}

// A bitmap for a menu item, freed when the menu is done.
class MenuItemBitmap {
public:
    // Loads a 16 by 16 icon and turns it into a bitmap with the window's DC; if any step fails the
    // item just has no bitmap. The destructor frees the bitmap, so the object must live until the
    // menu closes.
    MenuItemBitmap(HMENU menu, UINT position, UINT iconId, HWND window) {
        const winui::IconHandle icon = winui::LoadIconResource(ThisModule(), iconId, 16, 16);
        HDC dc = GetDC(window);
        if (icon && dc) m_bitmap = IconToMenuBitmap(icon.Get(), dc);
        if (dc) ReleaseDC(window, dc);
        if (m_bitmap) SetMenuItemBitmaps(menu, position, MF_BYPOSITION, m_bitmap, m_bitmap);
    }
    ~MenuItemBitmap() {
        if (m_bitmap) DeleteObject(m_bitmap);
    }
    MenuItemBitmap(const MenuItemBitmap&) = delete;
    MenuItemBitmap& operator=(const MenuItemBitmap&) = delete;

private:
    HBITMAP m_bitmap = nullptr;
};

}  // namespace

// Rows measure in the back buffer's DC, across the given width and the client height, with the
// current styles. ReachPage answers the view's requests for more rows, and by default deletions
// are confirmed through ConfirmMessageDeletion.
MessageGrid::MessageGrid()
    : m_view([this](DG_ROW& row, int width) {
                 RECT area{0, 0, width, m_view.ClientHeight()};
                 row.Measure(m_buffer.Dc(), area, m_styles);
             },
             [this](bool atStart) { return ReachPage(atStart); }) {
    m_confirm = [](const std::wstring& question, const std::vector<std::wstring>& bookmarked) {
        return ConfirmMessageDeletion(question, &bookmarked);
    };
}

// Frees the GDI objects made in WM_CREATE and OpenViewer.
MessageGrid::~MessageGrid() {
    if (m_captionFont) DeleteObject(m_captionFont);
    if (m_background) DeleteObject(m_background);
    if (m_pen) DeleteObject(m_pen);
    if (m_viewerFont) DeleteObject(m_viewerFont);
}

HWND MessageGrid::Create(HWND parent, HWND notifyWindow) {
    m_notify = notifyWindow;
    // The window starts with WS_VSCROLL; RecalcLayout later shows or hides the bar.
    return winui::Window::Create(GridClass(), parent, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                                               WS_VSCROLL,
                                 WS_EX_CLIENTEDGE, nullptr, 0);
}

void MessageGrid::SetStyles(const ColorAttributes* styles) {
    m_styles = styles;
    InvalidateLayout();
}

bool MessageGrid::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_CREATE: {
        // 10 points converted to pixels for the DC's vertical DPI, negative to request the
        // character height. At 96 dpi, MulDiv(10, 96, 72) = 13, giving -13, the same value used
        // when no DC is available.
        HDC dc = GetDC(m_notify ? m_notify : m_window);
        const int height = dc ? -MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72) : -13;
        if (dc) ReleaseDC(m_notify ? m_notify : m_window, dc);
        m_captionFont = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                                    L"Arial");
        m_background = CreateSolidBrush(RGB(255, 255, 255));
        m_pen = CreatePen(PS_SOLID, 1, RGB(0xD2, 0xD2, 0xD2));
        RECT client{};
        GetClientRect(m_window, &client);
        // The first size is applied by hand so the buffer and view exist before the first paint.
        OnSize(client.right, client.bottom);
        CreateViewer();
        ::SetFocus(m_window);
        message.result = 0;
        return true;
    }
    case WM_SIZE:
        OnSize(LOWORD(message.lParam), HIWORD(message.lParam));
        return true;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(m_window, &paint);
        // While frozen nothing is painted; SetFrozen invalidates the whole window when freezing
        // ends.
        if (dc && !m_frozen) {
            Paint(dc);
            ++m_paints;
        }
        EndPaint(m_window, &paint);
        message.result = 0;
        return true;
    }
    case WM_NCPAINT:
        // A frame paint (the scroll bar coming or going) shows the rows as
        // they are now, never a list that is still being loaded; the frame
        // itself is drawn by the default processing.
        if (!m_frozen) {
            if (HDC dc = GetDC(m_window)) {
                Paint(dc);
                ReleaseDC(m_window, dc);
            }
        }
        return false;
    case WM_ERASEBKGND:
        // Only the back buffer is cleared, and only when it is drawn anew:
        // the window itself is never erased, so nothing flickers.
        if (m_dirty && m_buffer.Dc()) {
            RECT client{};
            GetClientRect(m_window, &client);
            FillRect(m_buffer.Dc(), &client, m_background);
        }
        message.result = 1;
        return true;
    case WM_VSCROLL: {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_TRACKPOS;
        // Only the track position is read: unlike the 16-bit position in wParam, nTrackPos covers
        // the full range while the thumb is dragged.
        GetScrollInfo(m_window, SB_VERT, &info);
        // The viewer closes before the rows can move under it.
        HideViewer();
        // The window repaints only when the view reports that something moved.
        if (m_view.VScroll(LOWORD(message.wParam), info.nTrackPos)) {
            RecalcLayout();
            InvalidateRect(m_window, nullptr, FALSE);
            UpdateWindow(m_window);
        }
        return true;
    }
    case WM_MOUSEWHEEL:
        // Each wheel notch scrolls one page, up or down by the sign of the delta; its size is
        // ignored.
        SendMessageW(m_window, WM_VSCROLL, GET_WHEEL_DELTA_WPARAM(message.wParam) > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
        return true;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(message.lParam, false);
        return true;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(message.lParam);
        return true;
    // Escape in the viewer: the selection stays and focus returns to the grid.
    case GridTextEdit::kCloseViewer:
        HideViewer();
        ::SetFocus(m_window);
        return true;
    case GridTextEdit::kDeleteShown:
        HideViewer();
        // The row is looked up by id, since it may no longer be in the list. Only the shown
        // message is selected and then deleted.
        if (DG_ROW* shown = FindRowById(static_cast<int>(message.wParam))) {
            m_view.Selection().SelectOnly(shown);
            DeleteSelected();
        }
        return true;
    // Ends the drag that OnLeftButtonDown began by taking the capture.
    case WM_LBUTTONUP:
        InvalidateRect(m_window, nullptr, FALSE);
        UpdateWindow(m_window);
        ReleaseCapture();
        return true;
    case WM_MOUSEMOVE:
        // Only with the left button alone held does dragging move the single selection to the row
        // under the cursor; any other button or key held changes wParam and is ignored.
        if (message.wParam == MK_LBUTTON) {
            const std::size_t hit = m_view.HitTest(GET_Y_LPARAM(message.lParam));
            if (hit != View::npos && m_view.At(hit) != CurrentRow()) {
                m_view.Selection().SelectOnly(m_view.At(hit));
                SetDirty();
                InvalidateRect(m_window, nullptr, FALSE);
            }
        }
        return true;
    case WM_RBUTTONDOWN:
        OnRightButtonDown(message.lParam);
        return true;
    case WM_KEYDOWN:
        OnKeyDown(message.wParam);
        return true;
    case WM_KEYUP:
        if (message.wParam == VK_SHIFT) m_view.Selection().ReleaseShift();
        if (message.wParam == VK_CONTROL) m_view.Selection().ReleaseCtrl();
        return true;
    case WM_COMMAND:
        OnCommand(LOWORD(message.wParam));
        return true;
    // Handled here so that losing focus changes nothing.
    case WM_KILLFOCUS:
        message.result = 0;
        return true;
    // m_paintTwice makes the next Paint draw the rows a second time.
    case wm::WM_GRID_RECALC:
        RecalcLayout();
        m_paintTwice = true;
        return true;
    case wm::WM_GRID_INVALIDATE:
        SetDirty();
        message.result = 1;
        return true;
    case grid_report::kGridReportMessage:
        // wParam carries the asker's window; the answer is 1 only if the asker accepted the
        // report.
        message.result = SendReport(reinterpret_cast<HWND>(message.wParam)) ? 1 : 0;
        return true;
    default:
        return false;
    }
}

// The buffer's DC is new after a resize, so the internal leading is read again from it before the
// view gets the new client size.
void MessageGrid::OnSize(int width, int height) {
    m_buffer.Resize(m_window, width, height);
    if (m_buffer.Dc()) {
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_buffer.Dc(), &metrics);
        m_view.SetInternalLeading(metrics.tmInternalLeading);
    }
    m_view.SetClient(width, height);
    // Rows wrap by width: only a new width measures them again.
    if (width != m_measuredWidth) InvalidateLayout();
    m_measuredWidth = width;
    RecalcLayout();
}

void MessageGrid::SetDirty() { m_dirty = true; }

// Rows that arrived while frozen were only noted; the view is reset once here, without held keys
// selecting anything.
void MessageGrid::SetFrozen(bool frozen) {
    m_frozen = frozen;
    if (frozen) return;
    if (m_rowsAddedWhileFrozen) {
        m_rowsAddedWhileFrozen = false;
        ResetView(false);
    }
    // Paints while frozen showed nothing: the whole view is shown once now.
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

void MessageGrid::ShowAddedRows(const Place& place) {
    // The filter's results stay as they are; the list it hides lays out
    // when the filter ends.
    if (m_filtering) return;
    // The reset waits for SetFrozen(false).
    if (m_frozen) {
        m_rowsAddedWhileFrozen = true;
        return;
    }
    // The scroll range takes the new rows in and the view keeps its rows
    // (at the end it follows the newest); the current row stays (without
    // one the newest row becomes current). The message was not the user's
    // doing: keys held now select nothing.
    m_view.KeepPlace(place);
    ResetView(false);
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

void MessageGrid::ShowScrollBarOnce(bool shown) {
    // Showing a bar already shown still makes the system lay the frame out
    // again (WM_SIZE, every row measured anew) on each scroll.
    const bool now = (GetWindowLongPtrW(m_window, GWL_STYLE) & WS_VSCROLL) != 0;
    if (now != shown) ShowScrollBar(m_window, SB_VERT, shown);
}

void MessageGrid::RecalcLayout() {
    // The rows may move: the viewer would sit over another row's text.
    // A new list, dropped rows and a published selection all lay out here;
    // only what lays nothing out (a reload starting, a list handed over
    // while filtering) closes the viewer itself.
    HideViewer();
    m_view.RecalcLayout();
    // A row taller than the unit raises it during this pass; a second pass lays everything out
    // with the new unit.
    if (m_view.TakeUnitGrew()) m_view.RecalcLayout();
    const auto& range = m_view.Range();
    if (m_window) {
        if (range.shown) {
            SCROLLINFO info{};
            info.cbSize = sizeof(info);
            // SIF_DISABLENOSCROLL disables the bar rather than removing it when the range does not
            // need scrolling.
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
            info.nMin = 0;
            info.nMax = range.max;
            info.nPage = static_cast<UINT>(range.page);
            info.nPos = m_view.Position();
            // The bar is drawn with the next paint rather than at once, and
            // only when it looks different: drawing it costs as much as
            // painting a page, and on a long list a page often leaves the
            // thumb on the same pixels.
            const ScrollBarLook before = ScrollBarLook::Of(m_window);
            SetScrollInfo(m_window, SB_VERT, &info, FALSE);
            if (before != ScrollBarLook::Of(m_window))
                RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
            ShowScrollBarOnce(true);
        } else {
            ShowScrollBarOnce(false);
        }
    }
    // Every layout marks the buffer for a full redraw on the next paint.
    SetDirty();
}

// Lays out, invalidates, and then scrolls the current row into view, which lays out once more.
void MessageGrid::Refresh() {
    RecalcLayout();
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
    if (m_view.Selection().HasCurrent()) EnsureCurrentVisible();
}

// Makes the view measure rows again, as after a width or style change.
void MessageGrid::InvalidateLayout() {
    m_view.InvalidateLayout();
    SetDirty();
}

// Draws the rows into the buffer only when dirty, and twice after WM_GRID_RECALC, then always
// copies the whole buffer to the target DC; without a buffer nothing is painted.
void MessageGrid::Paint(HDC target) {
    if (!m_buffer.Dc()) return;
    if (m_dirty) DrawRows();
    if (m_paintTwice) {
        m_paintTwice = false;
        DrawRows();
    }
    RECT client{};
    GetClientRect(m_window, &client);
    BitBlt(target, 0, 0, client.right, client.bottom, m_buffer.Dc(), 0, 0, SRCCOPY);
}

// Clears the buffer and draws each row that overlaps the client, recording its id and rectangle
// for the report. Selected rows get a focus rectangle inset one pixel, which reaches the top edge
// only for the first row.
void MessageGrid::DrawRows() {
    m_dirty = false;
    HDC dc = m_buffer.Dc();
    RECT client{};
    GetClientRect(m_window, &client);
    FillRect(dc, &client, m_background);
    const HGDIOBJ oldPen = SelectObject(dc, m_pen);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    m_drawnIds.clear();
    m_drawnRects.clear();
    for (const View::DrawnRow& drawn : m_view.VisibleRows()) {
        // Rows paint kRowPaintOverhang wider than the client on both sides.
        RECT rect{-kRowPaintOverhang, drawn.top, client.right + kRowPaintOverhang, drawn.bottom};
        // Only rows wholly outside are skipped: a row ending exactly at 0 or starting exactly at
        // client.bottom is still drawn.
        if (drawn.bottom < 0 || drawn.top > client.bottom) continue;
        drawn.row->Paint(dc, rect, m_styles);
        m_drawnIds.push_back(drawn.row->messageId);
        m_drawnRects.push_back(rect);
        if (drawn.row->selected) {
            RECT focus{rect.left + 1, rect.top + (drawn.index == 0 ? 0 : 1), rect.right - 1, rect.bottom - 1};
            DrawFocusRect(dc, &focus);
        }
    }
    SelectObject(dc, oldPen);
}

// Hands the list to the view and lays it out; the caller keeps owning the list.
void MessageGrid::ShowRows(RowList* rows) {
    m_view.SetList(rows);
    RecalcLayout();
}

// During a filter, the new cache list only replaces the one saved for when the filter ends, and
// the filter results stay on screen. Otherwise the list is shown, and with no current row a reset
// chooses one.
void MessageGrid::SetRows(RowList* rows, const std::vector<int>& ids) {
    HideViewer();
    m_shownIds = ids;
    m_cacheRows = rows;
    if (m_filtering) {
        m_view.Selection().ReplaceSavedList(rows);
        return;
    }
    ShowRows(rows);
    if (!m_view.Selection().HasCurrent()) ResetView();
}

// Forgets every list: the view drops its rows, the filter results are freed, filtering ends and
// the shown ids are cleared.
void MessageGrid::ResetRows() {
    m_view.Drop();
    m_filtered.clear();
    m_filtering = false;
    m_cacheRows = nullptr;
    m_shownIds.clear();
    RecalcLayout();
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

void MessageGrid::ReplaceRow(DG_ROW* row, DG_ROW* replacement) {
    m_view.Selection().ReplaceRow(row, replacement);
}

// A linear search through the ids currently shown.
bool MessageGrid::IsShowingConversation(int conversationId) const {
    return std::find(m_shownIds.begin(), m_shownIds.end(), conversationId) != m_shownIds.end();
}

void MessageGrid::NotifyRowsChanged() {
    // Sent to the top-level window, not to m_notify.
    if (m_window) SendMessageW(GetAncestor(m_window, GA_ROOT), wm::WM_ROWS_CHANGED, 0, 0);
}

void MessageGrid::OnBeforeReload(const std::vector<int>&) {
    HideViewer();
    // The cache may free the rows shown (or saved) from here on.
    if (m_filtering) {
        // While filtering, only the saved cache rows are let go; the filter's own rows in
        // m_filtered stay shown.
        m_view.Selection().DropSavedRows();
        m_cacheRows = nullptr;
    } else {
        m_view.Drop();
        m_cacheRows = nullptr;
    }
}

void MessageGrid::OnPageLoading(const std::vector<int>&) {}

// A loaded page changes the range; the flag is not used.
void MessageGrid::OnPageLoaded(bool) { RecalcLayout(); }

// Lays out and then resets the view so a current row is chosen again.
void MessageGrid::OnReloaded() {
    RecalcLayout();
    ResetView();
}

void MessageGrid::OnSelectTime(std::int64_t time) {
    MakeCurrent(FindRowByTime(time));
    Refresh();
}

void MessageGrid::OnSelectItem(int messageId) {
    MakeCurrent(FindRowById(messageId));
    Refresh();
}

// Only the time is used; the ids are ignored.
void MessageGrid::OnSelectConversations(const std::vector<int>&, std::int64_t time) { OnSelectTime(time); }

void MessageGrid::SetFocus() {
    if (m_window) ::SetFocus(m_window);
}

// If the reset creates a current row where there was none, Refresh also scrolls it into view.
void MessageGrid::ResetView(bool withHeldKeys) {
    const bool hadCurrent = m_view.Selection().HasCurrent();
    m_view.ResetView(withHeldKeys && KeyDown(VK_CONTROL), withHeldKeys && KeyDown(VK_SHIFT));
    RecalcLayout();
    if (!hadCurrent && m_view.Selection().HasCurrent()) Refresh();
}

void MessageGrid::EnsureCurrentVisible() {
    m_view.EnsureCurrentVisible();
    RecalcLayout();
}

// Linear scans over the view's rows: the first match wins, and null means no row matched.
DG_ROW* MessageGrid::FindRowById(int messageId) const {
    for (std::size_t i = 0; i < m_view.Count(); ++i)
        if (m_view.At(i)->messageId == messageId) return m_view.At(i);
    return nullptr;
}

DG_ROW* MessageGrid::FindRowByTime(std::int64_t time) const {
    for (std::size_t i = 0; i < m_view.Count(); ++i)
        if (m_view.At(i)->time == time) return m_view.At(i);
    return nullptr;
}

bool MessageGrid::MakeCurrent(DG_ROW* row) {
    const bool made = m_view.MakeCurrent(row);
    RecalcLayout();
    return made;
}

void MessageGrid::SelectByIds(const std::vector<int>& messageIds) {
    // The row becomes the selection too, so a later command acts on it.
    for (int id : messageIds)
        if (DG_ROW* row = FindRowById(id)) m_view.Selection().SelectOnly(row);
    // Posted, so the buffer is marked dirty after the caller's current work has finished.
    if (m_window) PostMessageW(m_window, wm::WM_GRID_INVALIDATE, 0, 0);
}

void MessageGrid::ClearSelection() {
    m_view.Selection().Clear();
    SetDirty();
}

// Searches onward from the current index, or from no row, over the rows' text. A hit becomes
// current and is scrolled into view; no hit changes nothing.
void MessageGrid::FindNext(const std::wstring& text, bool useMask) {
    const std::size_t current = m_view.Selection().CurrentIndex();
    const std::size_t found = FindNextRow(m_view.Count(), current == View::npos ? kNoRow : current, text, useMask,
                                          [this](std::size_t i) -> const std::wstring& { return m_view.At(i)->text; });
    if (found == kNoRow) return;
    m_view.Selection().MakeFoundCurrent(m_view.At(found));
    EnsureCurrentVisible();
    Refresh();
}

void MessageGrid::FindPrev(const std::wstring& text, bool useMask) {
    const std::size_t current = m_view.Selection().CurrentIndex();
    const std::size_t found =
        FindPreviousRow(m_view.Count(), current == View::npos ? kNoRow : current, text, useMask,
                        [this](std::size_t i) -> const std::wstring& { return m_view.At(i)->text; });
    if (found == kNoRow) return;
    m_view.Selection().MakeFoundCurrent(m_view.At(found));
    EnsureCurrentVisible();
    Refresh();
}

// The selection saves the cache view before the filter replaces it, and EndFilter restores it.
void MessageGrid::BeginFilter() {
    m_view.Selection().SaveView();
    m_filtering = true;
}

// Each call starts over with empty results at position 0. The first search, given no page, counts
// the matches; only when that count is non-zero does the second search fill the page, and the
// cache turns each record into a row.
void MessageGrid::ApplyFilter(const std::wstring& text) {
    if (!m_filtering) BeginFilter();
    m_view.SetPosition(0);
    m_view.Selection().SetList(nullptr);  // no pointer into the old results
    m_filtered.clear();
    MessagePage page;
    if (m_cache && SearchMessages(m_shownIds, text, nullptr) != 0) {
        SearchMessages(m_shownIds, text, &page);
        for (const MessageRecord& record : page) m_filtered.push_back(m_cache->MakeRow(record));
    }
    ShowRows(&m_filtered);
}

// The selection lets go of the filter rows before they are freed, then the saved view comes back.
void MessageGrid::EndFilter() {
    if (!m_filtering) return;
    m_view.Selection().SetList(nullptr);
    m_filtered.clear();
    m_filtering = false;
    m_view.Selection().RestoreView();
    RecalcLayout();
}

// No pages while filtering or without a cache. The start asks OnReachStart and the end OnReachEnd;
// true means rows were added.
bool MessageGrid::ReachPage(bool atStart) {
    if (!m_cache || m_filtering) return false;
    return atStart ? m_cache->OnReachStart(true) : m_cache->OnReachEnd();
}

// Collects the report: all row ids, the ids of rows at least partly on screen, the selected ids in
// list order, the current id, the filter flag and the ids drawn last. It encodes them as 32-bit
// words and sends them by WM_COPYDATA.
bool MessageGrid::SendReport(HWND asker) {
    if (!asker || !IsWindow(asker)) return false;
    grid_report::GridReport report;
    for (std::size_t i = 0; i < m_view.Count(); ++i) report.rowIds.push_back(m_view.At(i)->messageId);
    for (const View::DrawnRow& drawn : m_view.VisibleRows()) {
        if (drawn.bottom > 0 && drawn.top < m_view.ClientHeight()) report.visibleIds.push_back(drawn.row->messageId);
    }
    for (const DG_ROW* row : m_view.Selection().SelectedRowsInListOrder()) report.selectedIds.push_back(row->messageId);
    if (const DG_ROW* current = CurrentRow()) report.currentId = current->messageId;
    report.filtering = m_filtering;
    report.drawnIds = m_drawnIds;
    const std::vector<std::int32_t> words = grid_report::EncodeGridReport(report);
    COPYDATASTRUCT copy{};
    copy.dwData = grid_report::kGridReportCopyTag;
    copy.cbData = static_cast<DWORD>(words.size() * sizeof(std::int32_t));
    copy.lpData = const_cast<std::int32_t*>(words.data());
    // The asker may be another process; one that does not answer is not waited for.
    DWORD_PTR answer = 0;
    // Waits at most five seconds; success needs both a delivered send and a non-zero answer.
    return SendMessageTimeoutW(asker, WM_COPYDATA, reinterpret_cast<WPARAM>(m_window), reinterpret_cast<LPARAM>(&copy),
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000, &answer) != 0 &&
           answer != 0;
}

void MessageGrid::NotifyOwner(WORD code) {
    // The notification code goes in the high word of wParam, with control id 0.
    if (m_notify) SendMessageW(m_notify, WM_COMMAND, MAKEWPARAM(0, code), 0);
}

void MessageGrid::CreateViewer() {
    // The rich edit classes come from the system folder only.
    LoadLibraryExW(L"Riched32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const DWORD style = WS_CHILD | ES_READONLY | ES_MULTILINE;
    m_viewer = CreateWindowExW(0, L"RICHEDIT20W", L"", style, 0, 0, 100, 100, m_window, nullptr,
                               ThisModule(), nullptr);
    // When the class cannot be created after the first library loads, a second library is loaded
    // and creation is tried once more.
    if (!m_viewer) {
        LoadLibraryExW(L"Riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        m_viewer = CreateWindowExW(0, L"RICHEDIT20W", L"", style, 0, 0, 100, 100, m_window, nullptr,
                                   ThisModule(), nullptr);
    }
    // If Attach fails, the viewer stays a plain, unsubclassed edit.
    if (m_viewer) m_viewerEdit.Attach(m_viewer, m_window);
}

// Places the read-only viewer over the text part of a row in the current list, fills it with the
// row's full text in the font for the row's kind, and gives it focus. A row not in the list is
// ignored.
void MessageGrid::OpenViewer(DG_ROW* row) {
    if (!m_viewer || !row) return;
    const std::size_t index = m_view.Selection().IndexOf(row);
    if (index == View::npos) return;
    RECT client{};
    GetClientRect(m_window, &client);
    // Over the row's text: below its date band and sender/time line as the
    // row measured them in its own fonts.
    const int top = m_view.RowTop(index);
    // Example: top 100, height 80, leading 3, header 20 and extra 0 give a place from 100+20+8+0-1
    // = 127 down to 100+80+3-2-6 = 175, so the viewer is 48 pixels high.
    RECT place{0, top, client.right - 1, top + row->height + m_view.InternalLeading() - 2};
    place.left += 27;
    place.right -= 2;
    place.top += row->headerHeight + 8 + row->GetExtra() - 1;
    place.bottom -= 6;
    // Peer text is shown as it is: plain-text mode before any text, so a
    // message starting "{\rtf" is never read as rich text.
    SetWindowTextW(m_viewer, L"");
    SendMessageW(m_viewer, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
    // The whole message, however long: a rich edit may take no more than
    // 32,767 characters unless told otherwise.
    SendMessageW(m_viewer, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(row->text.size() + 1));
    SetWindowTextW(m_viewer, row->text.c_str());
    const LOGFONTW& messageFont =
        ColorAttributes::ForKind(m_styles, row->kind, ColorAttributes::IncomingMessage).font;
    if (HFONT font = CreateFontIndirectW(&messageFont)) {
        SendMessageW(m_viewer, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The old font is deleted only after the viewer holds the new one.
        if (m_viewerFont) DeleteObject(m_viewerFont);
        m_viewerFont = font;
    }
    m_viewerEdit.SetShownMessage(row->messageId);
    // At least one pixel high even when the row leaves no room.
    SetWindowPos(m_viewer, nullptr, place.left + 2, place.top, place.right - place.left - 1,
                 std::max(1L, place.bottom - place.top), SWP_NOZORDER | SWP_SHOWWINDOW);
    ::SetFocus(m_viewer);
    m_viewerShown = true;
}

// Does nothing when already hidden, so every layout can call it. Focus goes back to the grid only
// if the viewer had it, and the owner hears kViewerClosed.
void MessageGrid::HideViewer() {
    if (!m_viewerShown) return;
    m_viewerShown = false;
    const bool hadFocus = GetFocus() == m_viewer;
    ShowWindow(m_viewer, SW_HIDE);
    if (hadFocus) ::SetFocus(m_window);
    NotifyOwner(kViewerClosed);
}

// Ignored with Ctrl held or with no current row. A marker row loads the page beyond it; a message
// row takes the click, extended with Shift, and opens in the viewer.
void MessageGrid::OnDoubleClick(LPARAM point) {
    if (!m_view.Selection().HasCurrent() || m_view.Count() == 0 || m_view.Selection().CtrlHeld()) return;
    const std::size_t hit = m_view.HitTest(GET_Y_LPARAM(point));
    if (hit == View::npos) return;
    DG_ROW* row = m_view.At(hit);
    if (row->GetFlags() & (kRowShowOlder | kRowShowNewer)) {
        LoadBeyondMarker((row->GetFlags() & kRowShowOlder) != 0);
        return;
    }
    m_view.Selection().Click(row, false, KeyDown(VK_SHIFT));
    SetDirty();
    OpenViewer(row);
}

void MessageGrid::LoadBeyondMarker(bool older) {
    // The anchor is the message next to the marker: the oldest row shown
    // for "SHOW_OLDER", the newest for "SHOW_NEWER".
    const std::size_t count = m_view.Count();
    // Needs the marker plus at least one message, and a marker next to another marker gives no
    // anchor.
    if (count < 2) return;
    const DG_ROW* anchor = m_view.At(older ? 1 : count - 2);
    if (anchor->GetFlags() & (kRowShowOlder | kRowShowNewer)) return;
    const int anchorId = anchor->messageId;
    const std::vector<int> ids = m_shownIds;
    if (m_cache) {
        MessagePage page;
        // Picks the page from the anchor's time and row id in the asked direction, counts what
        // lies beyond it and merges it into the cache list, which then replaces the shown rows.
        SelectMessagePage(ids, MessageKey{anchor->time, anchor->rowId}, older, page);
        const int beyond = MessagesBeyondPage(ids, page);
        ClearSelection();
        RowList* merged = m_cache->MergeAroundPage(ids, page, older, beyond);
        ResetRows();
        SetRows(merged, ids);
    }
    // With or without a cache, the anchor ends up the only selected row and is scrolled into view.
    ClearSelection();
    SelectByIds({anchorId});
    EnsureCurrentVisible();
    if (m_notify) SendMessageW(m_notify, wm::WM_ROWS_CHANGED, 0, 0);
    InvalidateRect(m_window, nullptr, FALSE);
    UpdateWindow(m_window);
}

// Closes the viewer and applies the click, with the Ctrl and Shift state, to the hit row. It
// repaints at once and captures the mouse so the WM_MOUSEMOVE drag keeps working until
// WM_LBUTTONUP.
void MessageGrid::OnLeftButtonDown(LPARAM point, bool) {
    HideViewer();
    if (m_view.Count() > 0) {
        const std::size_t hit = m_view.HitTest(GET_Y_LPARAM(point));
        if (hit != View::npos) {
            m_view.Selection().Click(m_view.At(hit), KeyDown(VK_CONTROL), KeyDown(VK_SHIFT));
            SetDirty();
            NotifyOwner(kSelectionChanged);
        }
    }
    InvalidateRect(m_window, nullptr, FALSE);
    UpdateWindow(m_window);
    ::SetFocus(m_window);
    SetCapture(m_window);
}

// With at most one row selected, a right click first acts as a left click to select the row under
// the cursor; with several selected, the selection stays. Held-key modes end so the menu command
// does not inherit them, and the last menu item gets the bookmark icon.
void MessageGrid::OnRightButtonDown(LPARAM point) {
    if (!m_view.Selection().SeveralSelected()) {
        SendMessageW(m_window, WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(m_window, WM_LBUTTONUP, 0, point);
    }
    m_view.Selection().ReleaseCtrl();
    m_view.Selection().ReleaseShift();
    if (!m_view.Selection().AnythingSelected()) return;
    const winui::MenuHandle menu = winui::LoadMenuResource(ThisModule(), IDM_GRID_MENU);
    HMENU items = menu ? GetSubMenu(menu.Get(), 0) : nullptr;
    if (!items) return;
    // Scoped to this function so the bitmap lives until TrackPopupMenu returns.
    const MenuItemBitmap bookmark(items, static_cast<UINT>(GetMenuItemCount(items) - 1), IDI_ADD_BOOKMARK, m_window);
    POINT cursor{};
    GetCursorPos(&cursor);
    winui::TrackPopupMenu(items, TPM_LEFTBUTTON, cursor.x, cursor.y, m_window);
}

// Keys do nothing without a current row.
void MessageGrid::OnKeyDown(WPARAM key) {
    if (!m_view.Selection().HasCurrent()) return;
    switch (key) {
    case VK_RETURN: {
        // Enter imitates a double click one pixel below the current row's top, a point HitTest
        // maps back to that row.
        const int y = m_view.RowTop(m_view.Selection().CurrentIndex()) + 1;
        SendMessageW(m_window, WM_LBUTTONDBLCLK, VK_RETURN, MAKELPARAM(1, y));
        return;
    }
    case VK_SHIFT:
        m_view.Selection().PressShift();
        break;
    case VK_CONTROL:
        m_view.Selection().EnterCtrlMode();
        break;
    case VK_PRIOR:
    case VK_NEXT:
        // The scroll lays out and paints whatever moved; painting every
        // row a second time would only double the cost of a page.
        SendMessageW(m_window, WM_VSCROLL, key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
        NotifyOwner(kSelectionChanged);
        return;
    case VK_UP:
    case VK_DOWN:
        // At the first row, MoveCurrent may load an older page, so the layout is recalculated
        // afterwards.
        m_view.MoveCurrent(key == VK_UP);
        RecalcLayout();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        EnsureCurrentVisible();
        break;
    default:
        break;
    }
    SetDirty();
    NotifyOwner(kSelectionChanged);
    InvalidateRect(m_window, nullptr, FALSE);
    UpdateWindow(m_window);
}

void MessageGrid::OnCommand(UINT id) {
    switch (id) {
    case ID_COPY:
        CopyRows(true);
        break;
    case ID_COPY_TEXT:
        CopyRows(false);
        break;
    case ID_DELETE:
        DeleteSelected();
        break;
    case ID_ADD_BOOKMARK:
        if (m_notify) SendMessageW(m_notify, wm::WM_ADD_BOOKMARK, 0, 0);
        break;
    case ID_EXPORT_CSV:
        // The window copies the selected rows for the export.
        if (m_notify) SendMessageW(m_notify, WM_COMMAND, ID_EXPORT_CSV, 0);
        break;
    default:
        break;
    }
}

// Several selected rows are copied in list order; otherwise only the current row is. Each row
// becomes "sender, time:" when the header is asked for, then its text, with every line ending in
// CRLF.
void MessageGrid::CopyRows(bool withHeader) {
    std::vector<DG_ROW*> rows;
    if (m_view.Selection().SeveralSelected())
        rows = m_view.Selection().SelectedRowsInListOrder();
    else if (DG_ROW* current = CurrentRow())
        rows.push_back(current);
    std::wstring text;
    for (const DG_ROW* row : rows) {
        if (withHeader) text += row->senderDisplay + L", " + row->timeText + L":\r\n";
        text += row->text + L"\r\n";
    }
    CopyTextToClipboard(text, m_window);
}

// Collects the selected ids and their bookmark texts, asks for confirmation, and deletes the ids
// one after another, stopping at the first non-zero code. The owner hears WM_BEFORE_DELETE and
// WM_AFTER_DELETE around the deletion. Whatever the outcome, the layout is redone and the owner is
// told the rows changed.
void MessageGrid::DeleteSelected() {
    const std::vector<DG_ROW*> rows = m_view.Selection().SelectedRows();
    std::vector<int> ids;
    for (const DG_ROW* row : rows) ids.push_back(row->messageId);
    std::vector<std::wstring> bookmarked;
    if (m_commander) m_commander->GetBookmarkTexts(ids, bookmarked);
    // With nothing selected or the question declined, nothing is deleted and no delete notices go
    // out, but the relayout below still runs.
    if (!ids.empty() && m_confirm && m_confirm(kDeleteQuestion, bookmarked)) {
        if (m_notify) SendMessageW(m_notify, wm::WM_BEFORE_DELETE, 0, 0);
        const bool deleted = RunDeletion([&ids] {
            for (int id : ids) {
                const int code = DeleteMessage(id).code;
                if (code != 0) return code;
            }
            return 0;
        });
        // A delete that was not written changes nothing shown: the rows stay,
        // selected as they were (the store told the user why).
        if (deleted) ForgetDeletedRows(ids);
        if (m_notify) SendMessageW(m_notify, wm::WM_AFTER_DELETE, 0, 0);
    }
    InvalidateLayout();
    Refresh();
    KV_TRACE_POINT("CDataGridWTL::OnCommand");
    if (m_notify) SendMessageW(m_notify, wm::WM_ROWS_CHANGED, 0, 0);
}

void MessageGrid::ForgetDeletedRows(const std::vector<int>& ids) {
    // Their bookmarks went with them in the store.
    if (m_commander)
        for (int id : ids) m_commander->DropBookmark(id);
    // No pointer to the deleted rows survives: the selection and the
    // saved view let go first, then their owners drop them.
    m_view.Selection().ForgetMessages(ids);
    auto deleted = [&ids](const std::unique_ptr<DG_ROW>& row) {
        return std::find(ids.begin(), ids.end(), row->messageId) != ids.end();
    };
    // The filter results belong to this grid and are pruned here. The cache list is pruned here
    // only when there is no cache object; otherwise the cache forgets the ids itself.
    if (m_filtering) {
        m_filtered.erase(std::remove_if(m_filtered.begin(), m_filtered.end(), deleted), m_filtered.end());
    } else if (!m_cache && m_cacheRows) {
        m_cacheRows->erase(std::remove_if(m_cacheRows->begin(), m_cacheRows->end(), deleted), m_cacheRows->end());
    }
    if (m_cache) m_cache->ForgetMessages(ids);
    // One kRowDeleted goes out for each id asked to delete, whether or not a row showed it.
    for (std::size_t i = 0; i < ids.size(); ++i) NotifyOwner(kRowDeleted);
    ClearSelection();
}
