#pragma once
#include <windows.h>

#include <string>

#include "ColorButtonNotify.h"
#include "Window.h"

// Turns a push button of a dialog into a colour picker: the button shows its
// colour beside a drop-down arrow, and a click opens the palette. Its parent
// must reflect drawing and command messages back to it; it reports to the
// parent with WM_NOTIFY (ColorButtonNotify.h).
class CColorButton : public winui::Window {
public:
    CColorButton();

    // Takes over the button and makes it owner-drawn.
    bool SubclassButton(HWND button);

    COLORREF GetColor() const { return m_colour; }
    // Repaints the button.
    void SetColor(COLORREF colour);
    // An empty text removes the item from the palette.
    void SetDefaultText(std::wstring text) { m_automaticText = std::move(text); }
    void SetCustomText(std::wstring text) { m_moreText = std::move(text); }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void OnClicked();
    void Draw(const DRAWITEMSTRUCT& item) const;
    void Notify(UINT code, COLORREF colour, bool valid = true) const;

    COLORREF m_colour;
    COLORREF m_defaultColour;
    std::wstring m_automaticText = L"Automatic";
    std::wstring m_moreText = L"More Colors...";
    bool m_popupOpen = false;
    bool m_hover = false;
};
