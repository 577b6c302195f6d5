/*
 * Creates and runs the history window's bars. A flat tool bar holds icon-and-text buttons that
 * share one image list. A status bar tells its top-level window when it resizes, and a progress
 * bar inside the status bar shows while messages reload. Each progress bar method checks for its
 * window first, so calls made before CreateIn do nothing.
 */
#include "HistoryBars.h"

#include "Resources.h"
#include "StartRules.h"
#include "WindowMessages.h"

namespace {

constexpr UINT kBarId = 0xE800;        // the frame's tool-bar slot
constexpr UINT kStatusBarId = 0xE801;  // the frame's status-bar slot

}  // namespace

// Each step can fail and then returns false; the icon's index in images becomes the button's
// image, so images must be the list the bar shows.
bool AddToolBarButton(winui::ToolBarControl& bar, HINSTANCE module, UINT icon, winui::ImageList& images,
                      UINT command, const std::wstring& text, int position) {
    winui::IconHandle loaded = winui::LoadIconResource(module, icon, 16, 16);
    if (!loaded) return false;
    const int image = images.AddIcon(loaded.Get());
    if (image < 0) return false;
    const int string = bar.AddString(text);
    return bar.InsertButton(position, image, command, TBSTATE_ENABLED, BTNS_AUTOSIZE, string);
}

bool CreateHistoryToolBar(KvrToolBar& bar, HWND parent, HINSTANCE module, const std::vector<ToolBarButton>& buttons,
                          winui::ImageList& images) {
    RECT rect{0, 0, 100, 100};
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_LIST | TBSTYLE_FLAT |
                        TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;
    if (!bar.CreateToolBar(parent, style, kBarId, &rect)) return false;
    images = winui::ImageList(16, 16, ILC_COLOR32, 0, 1);
    bar.SetExtendedStyle(bar.ExtendedStyle() | TBSTYLE_EX_MIXEDBUTTONS);
    bool all = true;
    // The call comes before && all, so a failing button does not stop the remaining ones from
    // being added.
    for (const ToolBarButton& button : buttons)
        all = AddToolBarButton(bar, module, button.icon, images, button.command, button.text) && all;
    // The bar destroys nothing it is given: the holder keeps the list.
    bar.SetImageList(images.Get());
    bar.Send(TB_AUTOSIZE);
    return all;
}

int ButtonsRight(const winui::ToolBarControl& bar) {
    const int count = bar.ButtonCount();
    RECT rect{};
    // Gives 0 when there are no buttons or the last one's rectangle cannot be read.
    if (count <= 0 || !bar.ButtonRect(count - 1, rect)) return 0;
    return rect.right;
}

HWND HistoryStatusBar::CreateBar(HWND parent) {
    HWND bar = CreateStatusWindowW(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | SBARS_SIZEGRIP, L"",
                                   parent, kStatusBarId);
    if (!bar) return nullptr;
    // A bar that cannot be subclassed is destroyed, so no bar is left without the resize notice.
    if (!Subclass(bar)) {
        DestroyWindow(bar);
        return nullptr;
    }
    SendMessageW(bar, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return bar;
}

bool HistoryStatusBar::ProcessMessage(winui::Message& message) {
    if (message.message == WM_SIZE) {
        // Default handling runs first so the bar has its new size before the top window is told; a
        // bar that is itself the top window sends nothing.
        message.result = CallDefault(message.message, message.wParam, message.lParam);
        if (HWND top = GetAncestor(m_window, GA_ROOT); top && top != m_window)
            SendMessageW(top, wm::WM_STATUSBAR_RESIZED, 0, 0);
        return true;
    }
    return false;
}

HWND LoadingProgressBar::CreateIn(HWND statusBar) {
    RECT client{};
    GetClientRect(statusBar, &client);
    // 100 pixels wide, ending 50 pixels from the right edge and 2 pixels inside the top and
    // bottom; hidden until a reload starts.
    RECT rect{client.right - 150, client.top + 2, client.right - 50, client.bottom - 2};
    if (!Create(PROGRESS_CLASSW, statusBar, WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 0, &rect)) return nullptr;
    Show(SW_HIDE);
    return Handle();
}

void LoadingProgressBar::Place() {
    HWND statusBar = GetParent(Handle());
    if (!statusBar) return;
    RECT client{};
    GetClientRect(statusBar, &client);
    Move(ProgressBarPlace(client));
}

void LoadingProgressBar::OnBeforeReload(const std::vector<int>& ids) {
    if (!Handle()) return;
    Show(SW_SHOW);
    // The range is one more than the id count: 3 ids give 0 to 4, and each Step adds 1.
    SetRange(0, static_cast<int>(ids.size()) + 1);
    SetPosition(0);
}

void LoadingProgressBar::OnReloaded() {
    if (Handle()) Show(SW_HIDE);
}

void LoadingProgressBar::Step() {
    if (Handle()) ProgressBarControl::Step(1);
}
