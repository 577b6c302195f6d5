/*
 * Owner-draws a subclassed push button as a colour swatch with a drop-down arrow, and on a click
 * runs the palette popup and reports to the parent. Drawing and clicks arrive as reflected
 * WM_DRAWITEM and WM_COMMAND, and mouse moves drive hover tracking. A click sends the drop-down
 * notice and runs RunColorPalette to its end. It then sends a selection change only for a
 * different colour, followed by close-up and finally the OK or cancel code.
 */
#include "CColorButton.h"

#include "ColorPalette.h"
#include "PaletteLayout.h"

// The button starts at kAutomatic, which the swatch shows as the app-workspace system colour read
// once here.
CColorButton::CColorButton() : m_colour(palette::kAutomatic), m_defaultColour(GetSysColor(COLOR_APPWORKSPACE)) {}

bool CColorButton::SubclassButton(HWND button) {
    if (!Subclass(button)) return false;
    const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
    // Button types are one value under BS_TYPEMASK, not flags, so the old type is cleared before
    // BS_OWNERDRAW is set.
    SetWindowLongPtrW(button, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
    InvalidateRect(button, nullptr, TRUE);
    return true;
}

void CColorButton::SetColor(COLORREF colour) {
    m_colour = colour;
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

bool CColorButton::ProcessMessage(winui::Message& message) {
    switch (message.message) {
        case winui::REFLECTED_BASE + WM_DRAWITEM:
            Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(message.lParam));
            message.result = TRUE;
            return true;
        case winui::REFLECTED_BASE + WM_COMMAND:
            if (message.CommandCode() == BN_CLICKED) OnClicked();
            // The reflected command is consumed for every code, not only BN_CLICKED.
            return true;
        case WM_MOUSEMOVE:
            // Leave tracking is asked for once per entry; WM_MOUSELEAVE resets m_hover so the next
            // move asks again.
            if (!m_hover) {
                m_hover = true;
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_window, 0};
                TrackMouseEvent(&track);
                InvalidateRect(m_window, nullptr, FALSE);
            }
            // Returning false lets the default button handling see mouse moves as well.
            return false;
        case WM_MOUSELEAVE:
            m_hover = false;
            InvalidateRect(m_window, nullptr, FALSE);
            return false;
        default:
            return false;
    }
}

void CColorButton::OnClicked() {
    using namespace colorbutton;
    // m_popupOpen gives Draw the shifted, focused look while the palette runs; UpdateWindow paints
    // it before the palette opens.
    m_popupOpen = true;
    InvalidateRect(m_window, nullptr, FALSE);
    UpdateWindow(m_window);
    Notify(kDropDown, m_colour);

    const COLORREF before = m_colour;
    // The palette works on a copy, so m_colour keeps its value when nothing is picked.
    COLORREF colour = m_colour;
    const bool picked = RunColorPalette(m_window, colour, m_automaticText, m_moreText);
    m_popupOpen = false;

    UINT final = kSelEndCancel;
    if (picked) {
        m_colour = colour;
        // Picking the colour already set ends with OK but sends no change notice.
        if (m_colour != before) Notify(kSelChange, m_colour);
        final = kSelEndOk;
    }
    Notify(kCloseUp, m_colour);
    Notify(final, m_colour);
    InvalidateRect(m_window, nullptr, FALSE);
}

// Does nothing for a button without a parent. The record can live on the stack because
// SendMessageW returns only after the parent handled it.
void CColorButton::Notify(UINT code, COLORREF colour, bool valid) const {
    HWND parent = GetParent(m_window);
    if (!parent) return;
    ColorButtonNotify record{};
    record.hdr.hwndFrom = m_window;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_window));
    record.hdr.code = code;
    record.colourValid = valid ? 1 : 0;
    record.colour = colour;
    SendMessageW(parent, WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

void CColorButton::Draw(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    RECT rect = item.rcItem;
    DrawFrameControl(dc, &rect, DFC_BUTTON,
                     DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pushed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
    // The content moves one pixel right and down while pressed or while the popup is open.
    if (pushed || m_popupOpen) OffsetRect(&rect, 1, 1);
    if (focused || m_popupOpen) {
        RECT focus = rect;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(dc, &focus);
    }
    const int edgeX = GetSystemMetrics(SM_CXEDGE);
    const int edgeY = GetSystemMetrics(SM_CYEDGE);
    InflateRect(&rect, -edgeX, -edgeY);

    // The arrow: 4 wide, 2 high, half an edge from the right, centred.
    const int arrowRight = rect.right - edgeX / 2;
    const int arrowLeft = arrowRight - 4;
    // For a content rectangle from top 4 to bottom 20, the arrow's top edge is at 11 and its tip
    // at 13.
    const int arrowTop = (rect.top + rect.bottom) / 2 - 1;
    const POINT arrow[] = {{arrowLeft, arrowTop}, {arrowRight, arrowTop}, {(arrowLeft + arrowRight) / 2, arrowTop + 2}};
    // One colour for pen and brush makes the triangle's outline match its fill.
    const COLORREF arrowColour = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
    HBRUSH arrowBrush = CreateSolidBrush(arrowColour);
    HPEN arrowPen = CreatePen(PS_SOLID, 1, arrowColour);
    HGDIOBJ oldBrush = SelectObject(dc, arrowBrush);
    HGDIOBJ oldPen = SelectObject(dc, arrowPen);
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(arrowBrush);
    DeleteObject(arrowPen);

    // An etched line left of the arrow, then the colour area.
    RECT line{arrowLeft - edgeX / 2 - edgeX, rect.top, arrowLeft - edgeX / 2, rect.bottom};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
    // A disabled button shows the arrow and line but no colour area.
    if (disabled) return;
    // With SM_CXEDGE 2, the line starts 3 pixels left of the arrow and the area ends 5 pixels
    // before the line.
    RECT area{rect.left, rect.top, line.left - 2 * edgeX - 1, rect.bottom};
    // A button too narrow for any area draws none.
    if (area.right <= area.left) return;
    // kAutomatic is drawn with the default colour taken in the constructor.
    HBRUSH fill = CreateSolidBrush(m_colour == palette::kAutomatic ? m_defaultColour : m_colour);
    FillRect(dc, &area, fill);
    DeleteObject(fill);
    FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}
