#pragma once
#include <windows.h>

#include "CColorButton.h"
#include "CExampleWindow.h"
#include "DialogPage.h"

class ColorAttributes;

// The Grid settings page (template 167): for each style of the message view
// its text colour, font and, for the two message styles, background, with a
// preview drawn in the styles being edited. Edits the table it is given
// (the history window's clone); nothing reaches the window unless the
// Options dialog ends with OK.
class FontColourDialog : public DialogPage {
public:
    explicit FontColourDialog(ColorAttributes* styles);

    void Load(IIniFile& file) override;
    void Save(IIniFile& file) override;

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void OnInit();
    // The style of the selected list item, -1 for none.
    int SelectedStyle() const;
    void ShowStyle(int position);
    void OnColourChanged(UINT from, COLORREF colour);
    void OnFontButton();

    ColorAttributes* m_styles;
    CColorButton m_background;
    CColorButton m_text;
    CExampleWindow m_preview;
    HWND m_list = nullptr;
    LOGFONTW m_font{};
    HFONT m_labelFont = nullptr;
};
