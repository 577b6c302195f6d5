/*
 * Makes every popup menu of one window owner-drawn while it is open. On WM_INITMENUPOPUP, Convert
 * copies each item's text, type and state into a heap record whose address becomes the item data,
 * and Measure and Draw read that record for each item. When the menu closes, WM_MENUSELECT
 * triggers RestoreAll, which writes the saved type and text back and frees every record. OnCreate
 * picks the font and extra spacing that measuring uses, while colours and sizes come from the
 * cool_menu helpers.
 */
#include "CoolContextMenu.h"

#include <cwchar>

#include "CoolMenuLook.h"
#include "RecentCommands.h"

namespace {

using namespace cool_menu;

int ImageOf(UINT id) {
    if (id == tray_menu::kAccountItem) return 0;
    // The recent and period submenus ask for images the list does not hold,
    // so they are drawn without one.
    if (id >= tray_menu::kRecentMenu && id <= 3007) return static_cast<int>(id - tray_menu::kRecentMenu) + 1;
    return -1;
}

// A screen DC held for one scope and released on exit; Get returns null when GetDC failed, and
// callers check for that.
class DeviceContext {
public:
    DeviceContext() : m_dc(GetDC(nullptr)) {}
    ~DeviceContext() {
        if (m_dc) ReleaseDC(nullptr, m_dc);
    }
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};

class SelectedObject {
public:
    // A null object selects nothing and so restores nothing; otherwise the previously selected
    // object goes back on scope exit.
    SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(object ? SelectObject(dc, object) : nullptr) {}
    ~SelectedObject() {
        if (m_old) SelectObject(m_dc, m_old);
    }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameFilled(HDC dc, const RECT& rect, COLORREF pen, COLORREF fill) {
    HPEN outline = CreatePen(PS_SOLID, 1, pen);
    HBRUSH brush = CreateSolidBrush(fill);
    {
        // The inner scope deselects the pen and brush before they are deleted below, since GDI
        // objects should not be deleted while selected into a DC.
        SelectedObject p(dc, outline), b(dc, brush);
        Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    }
    DeleteObject(outline);
    DeleteObject(brush);
}

// A one-colour silhouette of an image of the list.
void DrawSilhouette(HDC dc, HIMAGELIST images, int image, int x, int y, COLORREF colour) {
    HICON icon = ImageList_GetIcon(images, image, ILD_NORMAL);
    if (!icon) return;
    HBRUSH brush = CreateSolidBrush(colour);
    // DSS_MONO draws the icon's shape in the brush colour, in a kBitmapWidth-square box.
    DrawState(dc, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, kBitmapWidth, kBitmapWidth,
              DST_ICON | DSS_MONO);
    DeleteObject(brush);
    DestroyIcon(icon);
}

}  // namespace

CoolContextMenu::CoolContextMenu(HIMAGELIST images) : m_images(images) {}

// A destroyed menu object may still hold converted items, so they get their own look back here as
// well.
CoolContextMenu::~CoolContextMenu() { RestoreAll(); }

bool CoolContextMenu::Handle(winui::Message& message) {
    switch (message.message) {
        case WM_CREATE:
            OnCreate(message.window);
            return false;  // the window's own creation goes on
        case WM_INITMENUPOPUP:
            if (HIWORD(message.lParam)) return false;  // the system menu
            Convert(reinterpret_cast<HMENU>(message.wParam));
            message.result = 0;
            return true;
        case WM_MENUSELECT:
            // Flags of 0xFFFF with a null menu is how the system reports that the menu closed.
            if (HIWORD(message.wParam) == 0xFFFF && message.lParam == 0) RestoreAll();
            return false;
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(message.lParam);
            // Only items this class converted carry item data; anything else falls through to the
            // window's own handling, as does a failed measure.
            if (!item || item->CtlType != ODT_MENU || !item->itemData || !Measure(*item)) return false;
            message.result = TRUE;
            return true;
        }
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(message.lParam);
            if (!item || item->CtlType != ODT_MENU || !item->itemData || !Draw(*item)) return false;
            message.result = TRUE;
            return true;
        }
        default:
            return false;
    }
}

void CoolContextMenu::OnCreate(HWND window) {
    // The stock font is not owned, so it is never deleted; it is set even when no DC can be had
    // below.
    m_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HDC dc = GetDC(window);
    if (!dc) return;
    {
        SelectedObject font(dc, m_font);
        SIZE tab{}, x{};
        GetTextExtentPoint32W(dc, L"\t", 1, &tab);
        GetTextExtentPoint32W(dc, L"x", 1, &x);
        // When a tab measures 3 pixels or less in this font, items get one "x" width of extra
        // spacing; e.g. a 2-pixel tab and a 6-pixel "x" give 6.
        m_extraSpacing = tab.cx > 3 ? 0 : x.cx;
    }
    ReleaseDC(window, dc);
}

void CoolContextMenu::Convert(HMENU popup) {
    const int count = GetMenuItemCount(popup);
    bool converted = false;
    for (int i = 0; i < count; ++i) {
        // A fresh record per item; it moves into m_items only once the item is converted,
        // otherwise it is freed when this iteration ends.
        auto data = std::make_unique<ItemData>();
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_DATA;
        info.dwTypeData = data->text;
        info.cch = static_cast<UINT>(std::size(data->text));
        // Items are read by position, and the text is cut to the 100-character buffer; an item
        // that cannot be read is skipped.
        if (!GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info)) continue;
        // Items already owner-drawn, by this class or by anything else, are left alone, so opening
        // a popup again does not convert it twice.
        if (info.fType & MFT_OWNERDRAW) continue;
        // Terminates the text in case it filled the whole buffer.
        data->text[std::size(data->text) - 1] = L'\0';
        data->type = info.fType;
        data->state = info.fState;
        data->image = ImageOf(info.wID);
        data->isDefault = info.wID == tray_menu::kAccountItem || (info.fState & MFS_DEFAULT);
        MENUITEMINFOW drawn{};
        drawn.cbSize = sizeof drawn;
        drawn.fMask = MIIM_FTYPE | MIIM_DATA;
        drawn.fType = info.fType | MFT_OWNERDRAW;
        drawn.dwItemData = reinterpret_cast<ULONG_PTR>(data.get());
        // The item data points at a record m_items owns, so it stays valid until RestoreAll clears
        // it; if the change is refused the record is dropped and the item stays as it was.
        if (!SetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &drawn)) continue;
        m_items.push_back(std::move(data));
        converted = true;
    }
    // Only popups that gained at least one converted item are remembered for restoring.
    if (converted) m_popups.push_back(popup);
}

void CoolContextMenu::RestoreAll() {
    for (HMENU popup : m_popups) {
        // A popup destroyed since it opened is skipped; its records still go when m_items is
        // cleared below.
        if (!IsMenu(popup)) continue;
        const int count = GetMenuItemCount(popup);
        for (int i = 0; i < count; ++i) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_DATA | MIIM_FTYPE;
            if (!GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info) || !(info.fType & MFT_OWNERDRAW))
                continue;
            const auto* data = reinterpret_cast<const ItemData*>(info.dwItemData);
            if (!data) continue;
            MENUITEMINFOW back{};
            back.cbSize = sizeof back;
            back.fMask = MIIM_FTYPE | MIIM_DATA;
            back.fType = data->type;
            // Clearing the item data keeps nothing pointing at the records freed below.
            back.dwItemData = 0;
            // Separators get no string back, as their text was never used.
            if (!(data->type & MFT_SEPARATOR)) {
                back.fMask |= MIIM_STRING;
                back.dwTypeData = const_cast<wchar_t*>(data->text);
            }
            SetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &back);
        }
    }
    m_popups.clear();
    // Records are freed only after every popup is restored, since restoring reads each record's
    // text and type.
    m_items.clear();
}

HFONT CoolContextMenu::FontFor(const ItemData& data, HFONT& owned) const {
    // Before WM_CREATE has set m_font, the stock GUI font stands in.
    HFONT base = m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!data.isDefault) return base;
    LOGFONTW logFont{};
    GetObjectW(base, sizeof logFont, &logFont);
    // The default item's copy is 200 weight units heavier, e.g. 400 becomes 600; the caller must
    // delete it through owned, and if creation fails the base font is used and owned stays null.
    logFont.lfWeight += 200;
    owned = CreateFontIndirectW(&logFont);
    return owned ? owned : base;
}

bool CoolContextMenu::Measure(MEASUREITEMSTRUCT& item) {
    // Handle has already checked that itemData is non-null.
    const auto& data = *reinterpret_cast<const ItemData*>(item.itemData);
    ItemMeasure in;
    in.separator = (data.type & MFT_SEPARATOR) != 0;
    in.menuBarHeight = GetSystemMetrics(SM_CYMENU);
    in.checkMarkWidth = GetSystemMetrics(SM_CXMENUCHECK);
    in.extraSpacing = m_extraSpacing;
    DeviceContext screen;
    // For separators, or when no screen DC is available, the font height and text width stay at
    // their defaults of 0 and 96 dpi.
    if (!in.separator && screen.Get()) {
        HFONT owned = nullptr;
        HFONT font = FontFor(data, owned);
        LOGFONTW logFont{};
        GetObjectW(font, sizeof logFont, &logFont);
        in.fontHeight = logFont.lfHeight;
        in.pixelsPerInchX = GetDeviceCaps(screen.Get(), LOGPIXELSX);
        {
            SelectedObject selected(screen.Get(), font);
            SIZE text{};
            GetTextExtentPoint32W(screen.Get(), data.text, static_cast<int>(std::wcslen(data.text)), &text);
            in.textWidth = text.cx;
        }
        // The bold copy is freed only after the selection scope has put the old font back.
        if (owned) DeleteObject(owned);
    }
    const SIZE size = MeasureItem(in);
    // Subtracting the check mark width can make the width negative, so it is clamped to zero
    // before the unsigned cast.
    item.itemWidth = static_cast<UINT>(std::max<LONG>(size.cx, 0));
    item.itemHeight = static_cast<UINT>(size.cy);
    return true;
}

bool CoolContextMenu::Draw(const DRAWITEMSTRUCT& item) {
    const auto& data = *reinterpret_cast<const ItemData*>(item.itemData);
    HDC dc = item.hDC;
    const RECT& whole = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
    const bool checked = (item.itemState & ODS_CHECKED) != 0;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);

    RECT column = whole;
    column.right = whole.left + kButtonWidth;
    // Unselected or disabled items get a light image column beside a lighter body, while a
    // selected, enabled item gets one framed highlight box across its whole width.
    if (!selected || disabled) {
        FillSolid(dc, column, Lighten(face, 20));
        RECT rest = whole;
        rest.left = column.right;
        FillSolid(dc, rest, Lighten(face, 75));
    } else {
        FrameFilled(dc, whole, highlight, Desaturate(Lighten(highlight, 70), 57));
    }

    if (data.type & MFT_SEPARATOR) {
        RECT line = whole;
        line.left = column.right;
        // The etched line runs from the image column's right edge at the item's middle; e.g. an
        // item from 0 to 11 gets its line at 5.
        line.top += (whole.bottom - whole.top) / 2;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return true;
    }

    // The check box fill follows the item's state: a pale face colour when disabled, a stronger
    // highlight tint when selected, and otherwise the same tint as the selection box.
    if (checked) {
        const COLORREF fill = disabled ? Lighten(face, 73)
                              : selected ? Desaturate(Lighten(highlight, 50), 50)
                                         : Desaturate(Lighten(highlight, 70), 57);
        FrameFilled(dc, column, highlight, fill);
        // The check mark glyph is drawn only for items without an image; with an image, the framed
        // column alone marks the check.
        if (data.image < 0) {
            RECT mark = column;
            DrawFrameControl(dc, &mark, DFC_MENU, DFCS_MENUCHECK | DFCS_TRANSPARENT);
        }
    }

    // Indexes outside the list, such as those the recent submenus ask for, leave the column
    // without an image.
    const bool hasImage = data.image >= 0 && m_images && data.image < ImageList_GetImageCount(m_images);
    if (hasImage) {
        const int x = whole.left, y = whole.top;
        // Images sit 3 pixels in from the corner; a disabled item shows only a darkened
        // silhouette, and a selected, unchecked one gets a tinted silhouette at the corner under
        // the image drawn 2 pixels in.
        if (disabled) {
            DrawSilhouette(dc, m_images, data.image, x + 3, y + 3, DarkenTo(face, 73));
        } else if (selected && !checked) {
            DrawSilhouette(dc, m_images, data.image, x, y, Desaturate(Lighten(highlight, 50), 66));
            ImageList_Draw(m_images, data.image, dc, x + 2, y + 2, ILD_TRANSPARENT);
        } else {
            ImageList_Draw(m_images, data.image, dc, x + 3, y + 3, ILD_TRANSPARENT);
        }
    }

    HFONT owned = nullptr;
    HFONT font = FontFor(data, owned);
    {
        SelectedObject selectedFont(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, disabled ? DarkenTo(face, 82) : GetSysColor(COLOR_MENUTEXT));
        RECT text = whole;
        text.left = whole.left + kTextLeft;
        const wchar_t* tab = std::wcschr(data.text, L'\t');
        // Text before the first tab is the label, drawn from kTextLeft; text after it is the
        // shortcut, right-aligned 12 pixels from the right edge; with no tab, -1 draws the whole
        // string.
        const int before = tab ? static_cast<int>(tab - data.text) : -1;
        DrawTextW(dc, data.text, before, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (tab) {
            RECT right = whole;
            right.right -= 12;
            DrawTextW(dc, tab + 1, -1, &right, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        }
    }
    if (owned) DeleteObject(owned);
    return true;
}
