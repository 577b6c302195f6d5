#pragma once
#include "SplitterLayout.h"
#include "Window.h"

// A window split in two panes by a bar the user drags, upright (panes left
// and right) or lying (top and bottom). The bar is dragged as a ghost or
// with the panes following live; it can be fixed (non-interactive); one pane
// can be shown alone. Its thickness, the default minimum pane and the
// dragging mode come from the system metrics and are read again when the
// system settings change (which also drops a minimum set by the owner).
// Notifications of the panes go on to the splitter's parent.
namespace winui {

class SplitterWindow : public Window {
public:
    explicit SplitterWindow(bool verticalBar) : m_layout(verticalBar) {}

    HWND Create(HWND parent, const RECT* rect, DWORD style, DWORD exStyle = 0);

    void SetPane(int index, HWND pane);
    void SetPanes(HWND first, HWND second) {
        SetPane(0, first);
        SetPane(1, second);
    }
    HWND Pane(int index) const { return index == 0 || index == 1 ? m_panes[index] : nullptr; }

    // Clamped; `update` lays the panes out at once.
    void SetPosition(int position, bool update = true);
    int Position() const { return m_layout.Position(); }
    void SetMinPane(int pixels) { m_layout.SetMinPane(pixels); }
    // A bar of this many pixels whatever the system metrics say (0 hides
    // it); a negative value goes back to the system's.
    void SetBarThickness(int pixels);
    int MinPane() const { return m_layout.MinPane(); }
    void SetFullDrag(bool full) { m_fullDrag = full; }
    bool FullDrag() const { return m_fullDrag; }
    void SetInteractive(bool interactive) { m_interactive = interactive; }
    bool Interactive() const { return m_interactive; }
    void SetProportional(bool proportional) { m_layout.SetProportional(proportional); }
    // Hides the pane not shown; Both shows both again.
    void SetPanesShown(SplitPanes panes);
    SplitPanes PanesShown() const { return m_layout.Panes(); }

    void UpdateLayout();
    const SplitterLayout& Layout() const { return m_layout; }

protected:
    bool ProcessMessage(Message& message) override;

private:
    void ReadSystemMetrics();
    void Paint();
    bool BeginDrag(POINT point);
    void DragTo(POINT point);
    void EndDrag(bool commit);
    void DrawGhost(int position);

    SplitterLayout m_layout;
    HWND m_panes[2] = {nullptr, nullptr};
    bool m_fullDrag = true;
    bool m_interactive = true;
    bool m_dragging = false;
    int m_grabOffset = 0;   // where on the bar the drag took hold
    int m_ghost = -1;       // the ghost bar's position while one is drawn
    int m_fixedBar = -1;    // the owner's bar thickness, -1 for the system's
};

}  // namespace winui
