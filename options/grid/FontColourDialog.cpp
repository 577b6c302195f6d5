/*
 * Lists every style of the table by name and shows the selected style's colours on the two colour
 * buttons; it writes each colour or font change straight into the table and then invalidates the
 * preview, which paints from that same table. Colour buttons report through WM_NOTIFY, while other
 * notifications, commands and owner-draw messages are reflected to their controls. The bold label
 * font lives from WM_INITDIALOG until WM_DESTROY.
 */
#include "FontColourDialog.h"

#include <commdlg.h>

#include "BackgroundRule.h"
#include "ColorAttributes.h"
#include "FontDialog.h"
#include "OptionsResources.h"
#include "Reflection.h"

FontColourDialog::FontColourDialog(ColorAttributes* styles) : DialogPage(IDD_GRID_SETTINGS), m_styles(styles) {}

// Without a table, loading and saving do nothing.
void FontColourDialog::Load(IIniFile& file) {
    if (m_styles) m_styles->Load(file);
}

void FontColourDialog::Save(IIniFile& file) {
    if (m_styles) m_styles->Save(file);
}

bool FontColourDialog::ProcessMessage(winui::Message& message) {
    switch (message.message) {
        case WM_INITDIALOG:
            OnInit();
            message.result = TRUE;
            return true;
        case WM_NOTIFY: {
            const NMHDR* header = message.Notify();
            // Only a selection change from one of the two colour buttons is handled here; other
            // notifications from those buttons go on to the control.
            if ((header->idFrom == IDC_BACKGROUND_COLOUR || header->idFrom == IDC_TEXT_COLOUR) &&
                header->code == colorbutton::kSelChange) {
                OnColourChanged(static_cast<UINT>(header->idFrom),
                                reinterpret_cast<const ColorButtonNotify*>(message.lParam)->colour);
                message.result = 1;
                return true;
            }
            return winui::ReflectToControl(message);
        }
        case WM_COMMAND:
            switch (message.CommandId()) {
                case IDC_STYLE_LIST:
                    if (message.CommandCode() == LBN_SELCHANGE) ShowStyle(SelectedStyle());
                    return true;
                case IDC_FONT_BUTTON:
                    if (message.CommandCode() == BN_CLICKED) OnFontButton();
                    return true;
                case IDOK:
                case IDCANCEL:
                    return true;  // the Options dialog's, not the page's
                default:
                    return winui::ReflectToControl(message);
            }
        case WM_DRAWITEM:
            return winui::ReflectToControl(message);
        case WM_DESTROY:
            m_background.Destroy();
            m_text.Destroy();
            m_preview.Destroy();
            if (m_labelFont) DeleteObject(m_labelFont);
            m_labelFont = nullptr;
            return false;
        default:
            return false;
    }
}

void FontColourDialog::OnInit() {
    LOGFONTW bold{};
    bold.lfHeight = -11;
    bold.lfWeight = 700;
    bold.lfCharSet = 0;
    bold.lfOutPrecision = 3;
    bold.lfClipPrecision = 2;
    bold.lfQuality = 1;
    bold.lfPitchAndFamily = 0x22;
    wcscpy_s(bold.lfFaceName, L"Tahoma");
    // Kept in m_labelFont until WM_DESTROY deletes it; the label only borrows it.
    m_labelFont = CreateFontIndirectW(&bold);
    SendDlgItemMessageW(m_window, IDC_PREVIEW_LABEL, WM_SETFONT, reinterpret_cast<WPARAM>(m_labelFont), FALSE);

    m_background.SubclassButton(GetDlgItem(m_window, IDC_BACKGROUND_COLOUR));
    m_text.SubclassButton(GetDlgItem(m_window, IDC_TEXT_COLOUR));
    m_background.SetDefaultText(L"");
    m_text.SetDefaultText(L"");

    m_list = GetDlgItem(m_window, IDC_STYLE_LIST);
    if (m_styles) {
        for (std::size_t i = 0; i < m_styles->Size(); ++i) {
            const LRESULT item =
                SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_styles->At(i).name.c_str()));
            // The style's index is stored as item data, so SelectedStyle maps a list item back to
            // its style even if the list sorts its strings; a failed add, with a negative result,
            // gets no data.
            if (item >= 0) SendMessageW(m_list, LB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(i));
        }
    }
    // Selects the first item and shows its style; with an empty table the selection fails and
    // ShowStyle gets -1.
    SendMessageW(m_list, LB_SETCURSEL, 0, 0);
    ShowStyle(SelectedStyle());

    m_preview.Attach(GetDlgItem(m_window, IDC_PREVIEW), m_styles);
    InvalidateRect(m_preview.Handle(), nullptr, TRUE);
}

int FontColourDialog::SelectedStyle() const {
    const LRESULT item = SendMessageW(m_list, LB_GETCURSEL, 0, 0);
    if (item == LB_ERR) return -1;
    const LRESULT position = SendMessageW(m_list, LB_GETITEMDATA, static_cast<WPARAM>(item), 0);
    // A missing table, or item data outside the table, also gives -1.
    if (!m_styles || position < 0 || static_cast<std::size_t>(position) >= m_styles->Size()) return -1;
    return static_cast<int>(position);
}

void FontColourDialog::ShowStyle(int position) {
    if (position < 0) return;
    const ColorAttribute& style = m_styles->At(static_cast<std::size_t>(position));
    EnableWindow(m_background.Handle(), style.backgroundEditable);
    m_background.SetColor(style.background);
    m_text.SetColor(style.textColour);
    // Kept for the font button, which opens the font dialog on it.
    m_font = style.font;
    InvalidateRect(m_preview.Handle(), nullptr, TRUE);
}

void FontColourDialog::OnColourChanged(UINT from, COLORREF colour) {
    const int position = SelectedStyle();
    if (position < 0) return;
    if (from == IDC_BACKGROUND_COLOUR) {
        // Choosing a background for style 4 (even) sets 4, 0, 2 and 6, and for style 5 it sets 5,
        // 1 and 3; indexes past the table's end are skipped.
        for (int p : StylesSharingBackground(position)) {
            if (static_cast<std::size_t>(p) >= m_styles->Size()) continue;
            ColorAttribute style = m_styles->At(static_cast<std::size_t>(p));
            style.background = colour;
            m_styles->SetAttribute(style.id, style);
        }
    } else {
        // A text colour belongs to the selected style only.
        ColorAttribute style = m_styles->At(static_cast<std::size_t>(position));
        style.textColour = colour;
        m_styles->SetAttribute(style.id, style);
    }
    InvalidateRect(m_preview.Handle(), nullptr, TRUE);
}

void FontColourDialog::OnFontButton() {
    const int position = SelectedStyle();
    if (position < 0) return;
    FontDialog dialog(m_font, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS);
    // On cancel, m_font still holds the font ShowStyle loaded for this style, so the write below
    // leaves the style unchanged.
    if (dialog.Run(GetActiveWindow())) m_font = dialog.Font();
    ColorAttribute style = m_styles->At(static_cast<std::size_t>(position));
    style.font = m_font;
    m_styles->SetAttribute(style.id, style);
    InvalidateRect(m_preview.Handle(), nullptr, TRUE);
}
