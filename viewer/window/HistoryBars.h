#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "BarControls.h"
#include "IFocusClient.h"
#include "ILoadingMessagesEvents.h"
#include "IProgressStep.h"
#include "ImageList.h"
#include "SimpleControls.h"
#include "Window.h"

// The history window's bars: two tool bars in a rebar, the status bar and
// the progress bar inside it that shows message loading.

// A tool bar that the Tab key can focus.
class KvrToolBar : public winui::ToolBarControl, public IFocusClient {
public:
    KvrToolBar() : m_order(focus_order::kToolBar) {}
    bool IsVisible() const override { return IsWindowVisible(Handle()) != FALSE; }
    void SetFocus() override { ::SetFocus(Handle()); }
    int GetFocusOrder() const override { return m_order; }

protected:
    explicit KvrToolBar(int order) : m_order(order) {}

private:
    int m_order;
};

// The right-hand tool bar: next in the Tab order.
class KvrToolBarR : public KvrToolBar {
public:
    KvrToolBarR() : KvrToolBar(focus_order::kToolBarRight) {}
};

// One button of a tool bar: its icon, command and tooltip.
struct ToolBarButton {
    UINT icon;
    UINT command;
    const wchar_t* text;
};

// Creates a flat list-style tool bar whose button texts show as tooltips
// only, with the buttons appended; the bar owns `images` afterwards.
bool CreateHistoryToolBar(KvrToolBar& bar, HWND parent, HINSTANCE module, const std::vector<ToolBarButton>& buttons,
                          winui::ImageList& images);

// Appends one button: the icon goes into the image list, the text into
// the bar's strings. False when the icon or the button could not be added.
bool AddToolBarButton(winui::ToolBarControl& bar, HINSTANCE module, UINT icon, winui::ImageList& images,
                      UINT command, const std::wstring& text, int position = -1);

// The right edge of the bar's last button (0 without buttons).
int ButtonsRight(const winui::ToolBarControl& bar);

// The status bar: tells its top-level window when its size changed
// (WM_STATUSBAR_RESIZED) so the progress bar can follow.
class HistoryStatusBar : public winui::Window {
public:
    HWND CreateBar(HWND parent);
    winui::StatusBarControl Control() const { return winui::StatusBarControl(m_window); }

protected:
    bool ProcessMessage(winui::Message& message) override;
};

// The progress bar in the status bar: shown while the cache replaces or
// grows the shown rows, one step per pushed page.
class LoadingProgressBar : public winui::ProgressBarControl, public ILoadingMessagesEvents, public IProgressStep {
public:
    HWND CreateIn(HWND statusBar);
    // Moves it to its place in the status bar's client area.
    void Place();

    void OnBeforeReload(const std::vector<int>& ids) override;
    void OnPageLoading(const std::vector<int>& ids) override { OnBeforeReload(ids); }
    void OnPageLoaded(bool) override { OnReloaded(); }
    void OnReloaded() override;
    void Step() override;
};
