#pragma once
#include <windows.h>

#include <functional>

#include "Window.h"

// The in-place viewer's subclass: a themed edit border, a context menu
// (Copy, Delete) and Escape. It talks to its grid only by private messages
// posted to it: kCloseViewer (selection kept) and kDeleteShown with the
// message id shown, so neither depends on where a key or click happened.
// Without the visual-styles library the viewer is not subclassed and stays
// a plain read-only rich edit.
class GridTextEdit : public winui::Window {
public:
    static constexpr UINT kCloseViewer = WM_APP + 0x101;
    static constexpr UINT kDeleteShown = WM_APP + 0x102;  // wParam: message id

    // Subclasses the viewer when the theme functions load; false otherwise.
    bool Attach(HWND viewer, HWND grid);
    void SetShownMessage(int messageId) { m_messageId = messageId; }
    bool Themed() const { return m_themed; }

protected:
    bool ProcessMessage(winui::Message& message) override;
    // The viewer is gone: the theme library goes with the last one.
    void OnFinalMessage(HWND window) override;

private:
    void UpdateTheme();
    bool OnNcCalcSize(winui::Message& message);
    bool OnNcPaint(winui::Message& message);

    HWND m_grid = nullptr;
    int m_messageId = 0;
    bool m_themed = false;
    bool m_holdsTheme = false;
    RECT m_insets{};
};

// The seven functions of "UxTheme.dll", loaded from the system folder once
// and kept while a subclassed viewer uses them. True only when all seven
// were found.
bool LoadThemeFunctions();
// For tests: replaces how the library is loaded (null: not available) and
// freed (empty: a test's library is not freed); an empty loader restores the
// real ones. Either way the loaded functions and their users are forgotten.
void SetThemeLibraryLoaderForTests(std::function<HMODULE()> loader, std::function<void(HMODULE)> release = {});
