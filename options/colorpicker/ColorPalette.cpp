/*
 * Shows the colour palette as a popup under a button and runs a message loop of its own while the
 * popup holds the mouse capture. Layout, hit tests, arrow-key moves and the initially marked item
 * come from the PaletteLayout helpers. This file measures the texts, places the popup on the
 * monitor, draws the items and routes mouse and keys. RunColorPalette builds one PalettePopup per
 * opening and reads the hot item when the loop ends. It then unregisters the window class and, for
 * the More item, hands over to ChooseMoreColour.
 */
#include "ColorPalette.h"

#include <commctrl.h>

#include <memory>
#include <vector>

#include "ColourDialog.h"
#include "PaletteLayout.h"
#include "ModulePath.h"
#include "Window.h"
#include "WindowClass.h"

namespace {

using namespace palette;

// GDI objects of one opening, freed when it ends.
struct GdiObject {
    // Owns one GDI handle for one opening; copying is deleted so the handle is deleted once.
    explicit GdiObject(HGDIOBJ object) : handle(object) {}
    ~GdiObject() {
        if (handle) DeleteObject(handle);
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    HGDIOBJ handle;
};

// Uses the system message font, or the stock GUI font when the metrics cannot be read.
HFONT CreateMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

HPALETTE CreateColourPalette() {
    // A LOGPALETTE ends in an entry array, so the buffer is sized for kColourCount entries after
    // the header.
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + kColourCount * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = kColourCount;
    for (int i = 0; i < kColourCount; ++i) {
        const COLORREF colour = kColours[static_cast<size_t>(i)].colour;
        palette->palPalEntry[i] = {GetRValue(colour), GetGValue(colour), GetBValue(colour), 0};
    }
    return CreatePalette(palette);
}

SIZE TextSize(HDC dc, const std::wstring& text) {
    SIZE size{};
    // An empty text measures 0 by 0; MakeLayout gets it together with a false has-item flag.
    if (!text.empty()) GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

class PalettePopup : public winui::Window {
public:
    // m_hotColour starts as the current colour, so leaving without moving keeps it. m_picked is
    // the item InitialPick gives for the current colour and the text items present; it is drawn
    // with the picked fill.
    PalettePopup(COLORREF current, std::wstring automaticText, std::wstring moreText)
        : m_automaticText(std::move(automaticText)),
          m_moreText(std::move(moreText)),
          m_hotColour(current),
          m_font(CreateMessageFont()),
          m_palette(CreateColourPalette()) {
        m_menu = GetSysColor(COLOR_MENU);
        m_highlight = GetSysColor(COLOR_HIGHLIGHT);
        m_hotFill = GetSysColor(COLOR_MENUHILIGHT);
        m_highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        m_menuText = GetSysColor(COLOR_MENUTEXT);
        m_pickedFill = PickedFill(m_menu, m_highlight);
        m_picked = InitialPick(current, !m_automaticText.empty(), !m_moreText.empty());
    }
    ~PalettePopup() override {
        if (m_tooltip) DestroyWindow(m_tooltip);
        // The tooltip window is destroyed before the popup itself.
        Destroy();
    }

    // Creates, places and shows the popup; false when it cannot be made.
    bool Open(HWND button) {
        RECT buttonRect{};
        GetWindowRect(button, &buttonRect);
        winui::WindowClassTraits traits;
        traits.name = L"ColorPicker";
        traits.style = CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW;
        traits.background = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
        // Starts 1 by 1 under the button's left edge; the real size is known only after the texts
        // are measured with the popup's DC.
        RECT rect{buttonRect.left, buttonRect.bottom, buttonRect.left + 1, buttonRect.bottom + 1};
        if (!Create(traits, GetParent(button), L"", WS_POPUP, WS_EX_TOOLWINDOW, &rect)) return false;

        {
            // The font is selected only for measuring and deselected before the DC is released.
            HDC dc = GetDC(m_window);
            HGDIOBJ old = SelectObject(dc, m_font.handle);
            m_layout = MakeLayout(TextSize(dc, m_automaticText), !m_automaticText.empty(), TextSize(dc, m_moreText),
                                  !m_moreText.empty(), {GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE)});
            SelectObject(dc, old);
            ReleaseDC(m_window, dc);
        }
        RECT popup{buttonRect.left, buttonRect.bottom, buttonRect.left + m_layout.window.cx,
                   buttonRect.bottom + m_layout.window.cy};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(button, MONITOR_DEFAULTTONEAREST), &monitor);
        // FitPopup gets the wanted rectangle, the button and the work area of the monitor nearest
        // the button.
        popup = FitPopup(popup, buttonRect, monitor.rcWork);
        SetWindowPos(m_window, nullptr, popup.left, popup.top, popup.right - popup.left, popup.bottom - popup.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        AddTooltips();
        // SW_SHOWNA together with the tool-window style keeps the dialog active; the popup takes
        // the capture instead of the focus.
        ShowWindow(m_window, SW_SHOWNA);
        UpdateWindow(m_window);
        SetCapture(m_window);
        return true;
    }

    // The popup's own loop: runs while it holds the capture. True when an
    // item was picked.
    bool Track() {
        bool picked = false;
        MSG message{};
        // Any loss of capture ends the loop: a pick, Escape, a right click, or another window or
        // timer releasing it.
        while (GetCapture() == m_window) {
            if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
                // On WM_QUIT or an error the quit is posted again with the same code, so the
                // enclosing loop still sees it.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            // Every message goes to the tooltip too, so it sees mouse movement over the cells.
            if (m_tooltip) SendMessageW(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
            switch (message.message) {
                case WM_MOUSEMOVE:
                    SetHot(HitAt(message));
                    break;
                case WM_LBUTTONUP: {
                    const int item = HitAt(message);
                    SetHot(item);
                    ReleaseCapture();
                    // A release outside every item closes the popup with nothing picked.
                    picked = item != kNone;
                    break;
                }
                case WM_RBUTTONDOWN:
                    ReleaseCapture();
                    break;
                case WM_KEYDOWN:
                    OnKey(static_cast<UINT>(message.wParam), picked);
                    break;
                // Key-ups and key-downs are never dispatched, and no TranslateMessage runs, so the
                // dialog behind sees no keys and no WM_CHAR.
                case WM_KEYUP:
                    break;
                default:
                    // Paint, timer and other messages are dispatched normally, so other windows
                    // keep painting.
                    DispatchMessageW(&message);
                    break;
            }
        }
        // Releases again in case the loop left on WM_QUIT with the capture still held.
        ReleaseCapture();
        return picked;
    }

    int Hot() const { return m_hot; }
    COLORREF HotColour() const { return m_hotColour; }

protected:
    bool ProcessMessage(winui::Message& message) override {
        switch (message.message) {
            case WM_PAINT: {
                PAINTSTRUCT paint{};
                HDC dc = BeginPaint(m_window, &paint);
                Paint(dc);
                EndPaint(m_window, &paint);
                return true;
            }
            case WM_QUERYNEWPALETTE:
                InvalidateRect(m_window, nullptr, FALSE);
                message.result = TRUE;
                return true;
            case WM_PALETTECHANGED:
                // Repaints when another window changed the system palette; a change made by the
                // popup itself is ignored.
                if (reinterpret_cast<HWND>(message.wParam) != m_window) InvalidateRect(m_window, nullptr, FALSE);
                return true;
            default:
                return false;
        }
    }

private:
    int HitAt(const MSG& message) const {
        // Coordinates are signed 16-bit values, so points left of or above the window stay
        // negative; points of other windows are mapped into the popup's client space.
        POINT point{static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
        if (message.hwnd != m_window) MapWindowPoints(message.hwnd, m_window, &point, 1);
        return HitTest(m_layout, point);
    }

    void OnKey(UINT key, bool& picked) {
        switch (key) {
            case VK_RETURN:
            case VK_SPACE:
                ReleaseCapture();
                // With no hot item, Return or Space closes like Escape.
                picked = m_hot != kNone;
                break;
            case VK_ESCAPE:
                ReleaseCapture();
                break;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                // MoveHot is told which text items exist; in the tests, without Automatic a
                // forward move from no item reaches the first cell.
                SetHot(MoveHot(m_hot, key, m_layout.hasAutomatic, m_layout.hasMore));
                break;
            default:
                break;
        }
    }

    void SetHot(int item) {
        // Nothing is redrawn when the hot item stays the same.
        if (item == m_hot) return;
        const int old = m_hot;
        m_hot = item;
        // Other items, such as kNone and More, keep the last hot colour; for More, RunColorPalette
        // asks the dialog instead.
        if (item == kAutomaticItem)
            m_hotColour = kAutomatic;
        else if (item >= 0)
            m_hotColour = kColours[static_cast<size_t>(item)].colour;
        HDC dc = GetDC(m_window);
        // Only the old and new hot items are redrawn; DrawItem ignores kNone.
        DrawItem(dc, old);
        DrawItem(dc, item);
        ReleaseDC(m_window, dc);
    }

    void AddTooltips() {
        m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr, nullptr, nullptr);
        if (!m_tooltip) return;
        for (int i = 0; i < kColourCount; ++i) {
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = m_window;
            // Each cell gets its own tool id, its rectangle and its colour name; the text items
            // get no tooltip.
            tool.uId = static_cast<UINT_PTR>(i + 1);
            tool.rect = ItemRect(m_layout, i);
            tool.lpszText = const_cast<wchar_t*>(kColours[static_cast<size_t>(i)].name);
            SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }

    void Paint(HDC dc) {
        RECT client{};
        GetClientRect(m_window, &client);
        // The raised edge frames the client area; the items are drawn inside it.
        DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
        if (m_layout.hasAutomatic) DrawItem(dc, kAutomaticItem);
        for (int i = 0; i < kColourCount; ++i) DrawItem(dc, i);
        if (m_layout.hasMore) DrawItem(dc, kMore);
    }

    void Fill(HDC dc, const RECT& rect, COLORREF colour) {
        SetBkColor(dc, colour);
        // An opaque ExtTextOutW with no text fills the rectangle with the background colour
        // without needing a brush.
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    }

    void Frame(HDC dc, const RECT& rect, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FrameRect(dc, &rect, brush);
        DeleteObject(brush);
    }

    void DrawItem(HDC dc, int item) {
        if (item == kNone) return;
        const RECT rect = ItemRect(m_layout, item);
        // Items left out of the layout have an empty rectangle and are skipped.
        if (IsRectEmpty(&rect)) return;
        // Negative items are the text items; non-negative ones index kColours.
        const bool isText = item < 0;
        const bool hot = item == m_hot;
        const bool picked = item == m_picked;
        Fill(dc, rect, m_menu);
        RECT inner = rect;
        if (isText) InflateRect(&inner, -kTextMargin, -kTextMargin);
        // When both apply, the hot fill wins over the picked fill.
        if (hot || picked) {
            Fill(dc, inner, hot ? m_hotFill : m_pickedFill);
            Frame(dc, inner, m_highlight);
        }
        if (isText) {
            const std::wstring& text = item == kAutomaticItem ? m_automaticText : m_moreText;
            HGDIOBJ old = SelectObject(dc, m_font.handle);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, hot ? m_highlightText : m_menuText);
            RECT textRect = rect;
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SelectObject(dc, old);
            return;
        }
        RECT core = rect;
        InflateRect(&core, -2, -2);
        HPALETTE oldPalette = nullptr;
        // The palette is selected only on palette devices, so the cell colours are realized there
        // before filling.
        if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) {
            oldPalette = SelectPalette(dc, static_cast<HPALETTE>(m_palette.handle), FALSE);
            RealizePalette(dc);
        }
        Fill(dc, core, kColours[static_cast<size_t>(item)].colour);
        Frame(dc, core, GetSysColor(COLOR_BTNSHADOW));
        if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
    }

    std::wstring m_automaticText;
    std::wstring m_moreText;
    Layout m_layout;
    int m_hot = kNone;
    int m_picked = kNone;
    COLORREF m_hotColour;
    COLORREF m_menu, m_highlight, m_hotFill, m_highlightText, m_menuText, m_pickedFill;
    GdiObject m_font;
    GdiObject m_palette;
    HWND m_tooltip = nullptr;
};

}  // namespace

bool RunColorPalette(HWND button, COLORREF& colour, const std::wstring& automaticText, const std::wstring& moreText) {
    int item = kNone;
    COLORREF hotColour = colour;
    {
        PalettePopup popup(colour, automaticText, moreText);
        // Track runs only when Open succeeded; a popup that cannot be made counts as nothing
        // picked.
        const bool picked = popup.Open(button) && popup.Track();
        item = picked ? popup.Hot() : kNone;
        // Item and colour are read here, before the popup is destroyed at the end of the block.
        hotColour = popup.HotColour();
    }
    // The class lives for one opening.
    winui::UnregisterWindowClass(L"ColorPicker", ThisModule());
    if (item == kNone) return false;
    if (item == kMore) {
        // Automatic has no RGB value, so the dialog starts from 0, which ChooseMoreColour opens
        // without CC_RGBINIT.
        COLORREF chosen = colour == kAutomatic ? 0 : colour;
        // Cancel in the dialog leaves colour as it was and reports nothing picked.
        if (!ChooseMoreColour(GetParent(button), chosen)) return false;
        colour = chosen;
        return true;
    }
    // For Automatic this is kAutomatic; for a cell it is that cell's colour.
    colour = hotColour;
    return true;
}
