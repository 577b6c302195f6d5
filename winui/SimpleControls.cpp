/*
 * Reads and fills list box items and status bar part texts: it asks for each length first, sizes a
 * buffer one larger for the terminator, then trims the text to its real length.
 */
#include "SimpleControls.h"

namespace winui {

int ListBoxControl::AddString(const std::wstring& text, LPARAM data) const {
    const int index = static_cast<int>(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    // LB_ERR and LB_ERRSPACE are negative, so item data is set only on a real index.
    if (index >= 0) Send(LB_SETITEMDATA, index, data);
    return index;
}

std::wstring ListBoxControl::ItemText(int index) const {
    const LRESULT length = Send(LB_GETTEXTLEN, index);
    if (length <= 0) return {};
    // The extra character leaves room for the terminator that LB_GETTEXT writes.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = Send(LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

std::wstring StatusBarControl::PartText(int part) const {
    // The low word holds the length; the high word holds the part's drawing type.
    const LRESULT length = LOWORD(Send(SB_GETTEXTLENGTHW, part));
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    Send(SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace winui
