#pragma once
#include <windows.h>

#include <vector>

// The panes' resizing: the edit takes the extra width, the controls right of
// it move by the same amount, nothing gets smaller than its template.
class PaneLayout {
public:
    // Records the controls' places as the template made them.
    void Capture(HWND dialog, int editId, const std::vector<int>& movingIds);
    void Apply(int width);

private:
    struct Control {
        HWND window;
        RECT rect;
        bool grows;
    };
    std::vector<Control> m_controls;
    int m_width = 0;
};

// Empties a pane's edit as its clear button does: select all, bring the
// caret into view, delete the selection.
void ClearPaneEdit(HWND edit);
