/*
 * Toolbar and rebar wrappers: each method fills the structure the control message expects, setting
 * cbSize and fMask where needed, and sends it with Control::Send. A toolbar needs
 * TB_BUTTONSTRUCTSIZE before any button is added, which CreateToolBar sends straight after
 * creating the window.
 */
#include "BarControls.h"

namespace winui {

HWND ToolBarControl::CreateToolBar(HWND parent, DWORD style, UINT id, const RECT* rect) {
    if (!Create(TOOLBARCLASSNAMEW, parent, style, 0, rect, id)) return nullptr;
    // Without the structure size the toolbar cannot read the TBBUTTON arrays sent later.
    Send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return m_window;
}

int ToolBarControl::AddString(const std::wstring& text) const {
    // The list of strings ends with an empty one.
    std::wstring list = text;
    // With wParam 0, TB_ADDSTRINGW reads zero-terminated strings until an empty one: "ab" becomes
    // a, b, 0, and c_str adds the final 0.
    list.push_back(L'\0');
    return static_cast<int>(Send(TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(list.c_str())));
}

bool ToolBarControl::InsertButton(int position, int image, UINT command, BYTE state, BYTE style,
                                  INT_PTR stringIndex) const {
    TBBUTTON button{};
    button.iBitmap = image;
    button.idCommand = static_cast<int>(command);
    button.fsState = state;
    button.fsStyle = style;
    button.iString = stringIndex;
    // A negative position appends one button with TB_ADDBUTTONSW; otherwise the button is inserted
    // before that index.
    if (position < 0) return Send(TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button)) != 0;
    return Send(TB_INSERTBUTTONW, position, reinterpret_cast<LPARAM>(&button)) != 0;
}

bool ReBarControl::AddBand(HWND child, UINT style, int width, int minHeight, int minWidth) const {
    REBARBANDINFOW band{};
    band.cbSize = sizeof(band);
    // Only the fields named in the mask are read, so the child, sizes and style must all be
    // listed.
    band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE;
    band.fStyle = style;
    band.hwndChild = child;
    band.cx = static_cast<UINT>(width);
    band.cyMinChild = static_cast<UINT>(minHeight);
    band.cxMinChild = static_cast<UINT>(minWidth);
    // An index of -1 appends the band after the existing ones.
    return Send(RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)) != 0;
}

UINT ReBarControl::BandStyle(int index) const {
    REBARBANDINFOW band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_STYLE;
    // A failed query returns 0, the same as a band with no style bits.
    return Send(RB_GETBANDINFOW, index, reinterpret_cast<LPARAM>(&band)) ? band.fStyle : 0;
}

bool ReBarControl::SetBandStyle(int index, UINT style) const {
    REBARBANDINFOW band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_STYLE;
    band.fStyle = style;
    return Send(RB_SETBANDINFOW, index, reinterpret_cast<LPARAM>(&band)) != 0;
}

}  // namespace winui
