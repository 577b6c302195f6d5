#pragma once
#include "Control.h"

#include <richedit.h>

// A rich-edit control (version 2 or later, class "RichEdit20W"); the
// library that registers the class is loaded from the system folder once.
namespace winui {

class RichEditControl : public Control {
public:
    using Control::Control;
    // False when the library is missing.
    static bool LoadLibraryOnce();
    HWND CreateRichEdit(HWND parent, DWORD style, DWORD exStyle, const RECT* rect, UINT id = 0);

    void SetReadOnly(bool readOnly) const { Send(EM_SETREADONLY, readOnly); }
    void Select(LONG start, LONG end) const;
    std::wstring SelectedText() const;
    void SetBackground(COLORREF colour) const { Send(EM_SETBKGNDCOLOR, 0, colour); }
};

}  // namespace winui
