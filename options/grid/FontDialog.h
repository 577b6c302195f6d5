#pragma once
#include <windows.h>

#include <functional>

// The system font dialog on our template (dialog 1543): the font dialog's
// own controls, with the colour list and its label hidden, since the styles
// take their colours from the colour buttons.
class FontDialog {
public:
    FontDialog(const LOGFONTW& font, DWORD flags) : m_font(font), m_flags(flags) {}

    // Runs modally over `owner`; true on OK, with Font() the font chosen.
    bool Run(HWND owner);
    const LOGFONTW& Font() const { return m_font; }

private:
    LOGFONTW m_font;
    DWORD m_flags;
};

namespace seams {
// Called from the dialog's hook once it is set up; a test looks at the
// dialog and ends it from here. An empty handler restores the plain dialog.
void SetFontDialogHook(std::function<void(HWND dialog)> handler);
}  // namespace seams
