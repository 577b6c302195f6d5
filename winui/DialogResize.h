#pragma once
#include <windows.h>

#include <initializer_list>
#include <utility>
#include <vector>

// Horizontal resize rules for a dialog's controls: when the dialog grows or
// shrinks in width, a control stays, takes the extra width, or moves right
// by it. Heights and vertical positions never change. Controls are repainted
// after moving.
namespace winui {

enum class XRule { Stay, GrowX, MoveX };

// A control's rectangle (in the dialog's client coordinates) for a change in
// width of `extra` pixels from the template size; a growing control never
// gets a negative width.
RECT ApplyXRule(const RECT& original, XRule rule, int extra);

class DialogResize {
public:
    // Records the dialog's client width and each listed control's rectangle
    // as they are now (call from WM_INITDIALOG).
    void Init(HWND dialog, std::initializer_list<std::pair<int, XRule>> rules);
    // Lays the controls out for the dialog's current width (call on WM_SIZE).
    void Apply();

private:
    struct Entry {
        HWND control;
        RECT original;
        XRule rule;
    };
    HWND m_dialog = nullptr;
    int m_width = 0;
    std::vector<Entry> m_entries;
};

}  // namespace winui
