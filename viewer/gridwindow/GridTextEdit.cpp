/*
 * Subclasses the in-place read-only viewer to draw a visual-styles edit border, offer a
 * Copy/Delete menu and close on Escape. The theme functions are loaded at run time into one table
 * shared by all viewers, guarded by a mutex and counted by attached viewers. Attach takes a
 * reference, OnFinalMessage gives it back, and the library is freed when the count returns to
 * zero. UpdateTheme swaps the window's own border for the themed one, OnNcCalcSize shrinks the
 * client to the theme's content rectangle and records the insets, and OnNcPaint uses them to paint
 * only the frame.
 */
#include "GridTextEdit.h"

#include <richedit.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <mutex>
#include <string>

#include "Clipboard.h"
#include "ModulePath.h"
#include "PopupMenu.h"
#include "Resources.h"
#include "ViewerWindowResources.h"

namespace {

// Complete is true only when all seven pointers were resolved; a partly resolved table counts as
// not loaded.
struct ThemeFunctions {
    HMODULE library = nullptr;
    decltype(&OpenThemeData) open = nullptr;
    decltype(&CloseThemeData) close = nullptr;
    decltype(&DrawThemeBackground) drawBackground = nullptr;
    decltype(&GetThemeBackgroundContentRect) contentRect = nullptr;
    decltype(&IsThemeActive) isActive = nullptr;
    decltype(&DrawThemeParentBackground) drawParent = nullptr;
    decltype(&IsThemeBackgroundPartiallyTransparent) partlyTransparent = nullptr;
    bool Complete() const {
        return open && close && drawBackground && contentRect && isActive && drawParent && partlyTransparent;
    }
};

// Shared by every viewer, so each read or write of these globals happens under g_themeLock.
std::mutex g_themeLock;
ThemeFunctions g_theme;
int g_themeUsers = 0;  // subclassed viewers
// Test hooks; both are empty in normal runs, where the system library is loaded and freed with
// FreeLibrary.
std::function<HMODULE()> g_loader;
std::function<void(HMODULE)> g_release;

// Under g_themeLock: the library goes and its functions are forgotten.
void FreeThemeLibrary() {
    // A test loader without a release function keeps its library; only the real loader's library
    // is freed with FreeLibrary. The table is cleared either way, so the next load starts afresh.
    if (g_theme.library) {
        if (g_release)
            g_release(g_theme.library);
        else if (!g_loader)
            FreeLibrary(g_theme.library);
    }
    g_theme = ThemeFunctions{};
}

// One more viewer uses the functions; false when they do not load.
bool AcquireThemeFunctions() {
    // Loading and counting lock separately because LoadThemeFunctions takes the lock itself and
    // std::mutex is not recursive. A failed load drops the half-loaded library only when no viewer
    // holds it.
    if (!LoadThemeFunctions()) {
        const std::lock_guard<std::mutex> guard(g_themeLock);
        if (g_themeUsers == 0) FreeThemeLibrary();
        return false;
    }
    const std::lock_guard<std::mutex> guard(g_themeLock);
    ++g_themeUsers;
    return true;
}

void ReleaseThemeFunctions() {
    const std::lock_guard<std::mutex> guard(g_themeLock);
    if (g_themeUsers == 0) return;  // forgotten by a test in between
    if (--g_themeUsers == 0) FreeThemeLibrary();
}

// Searched for in the system folder only, not the application's or the current directory.
HMODULE LoadSystemUxTheme() { return LoadLibraryExW(L"UxTheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); }

// Casts through void* to turn GetProcAddress's generic pointer into target's exact type; a missing
// export leaves target null. It reads g_theme.library, so callers hold g_themeLock.
template <class F>
void Resolve(F& target, const char* name) {
    target = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_theme.library, name)));
}

// Copies the table under the lock, so callers draw without holding it.
ThemeFunctions Theme() {
    std::lock_guard<std::mutex> guard(g_themeLock);
    return g_theme;
}

// An open theme of class "edit", closed with the object.
class EditTheme {
public:
    // When OpenThemeData is missing or fails, Get returns null and callers skip the themed
    // drawing.
    EditTheme(const ThemeFunctions& theme, HWND window) : m_theme(theme) {
        if (m_theme.open) m_handle = m_theme.open(window, L"edit");
    }
    ~EditTheme() {
        if (m_handle) m_theme.close(m_handle);
    }
    EditTheme(const EditTheme&) = delete;
    EditTheme& operator=(const EditTheme&) = delete;
    HTHEME Get() const { return m_handle; }

private:
    // Held by reference, so the table passed in must outlive this object, as the callers' local
    // copies do.
    const ThemeFunctions& m_theme;
    HTHEME m_handle = nullptr;
};

}  // namespace

// Returns at once when everything is resolved. Otherwise the library is loaded only if none is
// held, and it is kept even when an export is missing, so a later call resolves again without
// reloading.
bool LoadThemeFunctions() {
    std::lock_guard<std::mutex> guard(g_themeLock);
    if (g_theme.Complete()) return true;
    if (!g_theme.library) g_theme.library = g_loader ? g_loader() : LoadSystemUxTheme();
    if (!g_theme.library) return false;
    Resolve(g_theme.open, "OpenThemeData");
    Resolve(g_theme.close, "CloseThemeData");
    Resolve(g_theme.drawBackground, "DrawThemeBackground");
    Resolve(g_theme.contentRect, "GetThemeBackgroundContentRect");
    Resolve(g_theme.isActive, "IsThemeActive");
    Resolve(g_theme.drawParent, "DrawThemeParentBackground");
    Resolve(g_theme.partlyTransparent, "IsThemeBackgroundPartiallyTransparent");
    return g_theme.Complete();
}

// Users are reset to zero, so a viewer attached before the swap finds nothing to release, thanks
// to the zero check in ReleaseThemeFunctions.
void SetThemeLibraryLoaderForTests(std::function<HMODULE()> loader, std::function<void(HMODULE)> release) {
    std::lock_guard<std::mutex> guard(g_themeLock);
    g_loader = std::move(loader);
    // A release function counts only together with a loader; with no loader both revert to the
    // system library and FreeLibrary.
    g_release = g_loader ? std::move(release) : nullptr;
    g_theme = ThemeFunctions{};
    g_themeUsers = 0;
}

// Takes a theme reference before subclassing and gives it back if subclassing fails, so
// m_holdsTheme marks the one reference OnFinalMessage must drop.
bool GridTextEdit::Attach(HWND viewer, HWND grid) {
    if (!viewer || !AcquireThemeFunctions()) return false;
    if (!Subclass(viewer)) {
        ReleaseThemeFunctions();
        return false;
    }
    m_holdsTheme = true;
    m_grid = grid;
    m_insets = RECT{};
    // Insets are cleared before UpdateTheme triggers the frame recalculation that fills them.
    UpdateTheme();
    return true;
}

void GridTextEdit::UpdateTheme() {
    const ThemeFunctions theme = Theme();
    const LONG_PTR style = GetWindowLongPtrW(m_window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(m_window, GWL_EXSTYLE);
    // A window counts as bordered if it already uses the themed border or still has WS_BORDER or a
    // client edge. Once themed, those styles are stripped, so m_themed alone carries the state
    // into later calls.
    const bool bordered = m_themed || (style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE);
    m_themed = false;
    if (bordered && theme.isActive && theme.isActive()) {
        m_themed = true;
        SetWindowLongPtrW(m_window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_BORDER));
        SetWindowLongPtrW(m_window, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
    }
    // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again so the new border size takes
    // effect; the redraw then paints the frame.
    SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RedrawWindow(m_window, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN | RDW_INVALIDATE);
}

// Lets the default processing size the client first. When themed and wParam asks for the full
// calculation, it replaces the client with the theme's content rectangle shrunk by one pixel on
// each side. Example: proposed 0,0,200,100 with content 2,2,198,98 becomes 3,3,197,97, and the
// insets are 3 on every side.
bool GridTextEdit::OnNcCalcSize(winui::Message& message) {
    message.result = CallDefault(message.message, message.wParam, message.lParam);
    if (!message.wParam || !m_themed) return true;
    const ThemeFunctions theme = Theme();
    EditTheme edit(theme, m_window);
    if (!edit.Get()) return true;
    auto* sizes = reinterpret_cast<NCCALCSIZE_PARAMS*>(message.lParam);
    RECT proposed = sizes->rgrc[0];
    RECT content{};
    // The content rectangle is measured with a DC of the parent window, released right after.
    HDC dc = GetDC(GetParent(m_window));
    const HRESULT found = theme.contentRect(edit.Get(), dc, EP_EDITTEXT, ETS_NORMAL, &proposed, &content);
    ReleaseDC(GetParent(m_window), dc);
    if (FAILED(found)) return true;
    InflateRect(&content, -1, -1);
    m_insets = RECT{content.left - proposed.left, content.top - proposed.top, proposed.right - content.right,
                    proposed.bottom - content.bottom};
    sizes->rgrc[0] = content;
    // WVR_REDRAW makes the whole window redraw after the size change.
    message.result = WVR_REDRAW;
    return true;
}

// Runs the default frame painting first, then paints the border over it. The client part, found
// from the stored insets, is clipped out. A partly transparent part first gets the parent's
// background. The edit background is drawn in the disabled, read-only or normal state.
bool GridTextEdit::OnNcPaint(winui::Message& message) {
    message.result = CallDefault(message.message, message.wParam, message.lParam);
    if (!m_themed) return true;
    const ThemeFunctions theme = Theme();
    EditTheme edit(theme, m_window);
    if (!edit.Get()) return true;
    HDC dc = GetWindowDC(m_window);
    if (!dc) return true;
    RECT window{};
    GetWindowRect(m_window, &window);
    // Moves the rectangle to origin 0,0, the coordinates of a window DC.
    OffsetRect(&window, -window.left, -window.top);
    ExcludeClipRect(dc, m_insets.left, m_insets.top, window.right - m_insets.right, window.bottom - m_insets.bottom);
    if (theme.partlyTransparent(edit.Get(), EP_EDITTEXT, ETS_NORMAL)) theme.drawParent(m_window, dc, &window);
    int state = ETS_NORMAL;
    if (!IsWindowEnabled(m_window))
        state = ETS_DISABLED;
    else if (SendMessageW(m_window, EM_GETOPTIONS, 0, 0) & ECO_READONLY)
        state = ETS_READONLY;
    theme.drawBackground(edit.Get(), dc, EP_EDITTEXT, state, &window, nullptr);
    ReleaseDC(m_window, dc);
    // 0 tells the system the frame has been painted.
    message.result = 0;
    return true;
}

// Releases only once, and only when Attach took the reference.
void GridTextEdit::OnFinalMessage(HWND) {
    if (!m_holdsTheme) return;
    m_holdsTheme = false;
    ReleaseThemeFunctions();
}

bool GridTextEdit::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_ENABLE:
        // Repaints the frame for the new enabled state, since OnNcPaint picks the disabled look
        // from IsWindowEnabled.
        RedrawWindow(m_window, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN | RDW_INVALIDATE);
        return false;
    case WM_STYLECHANGED:
        // The default handling applies the new style first, so UpdateTheme sees the new border
        // bits.
        message.result = CallDefault(message.message, message.wParam, message.lParam);
        UpdateTheme();
        return true;
    case WM_NCCALCSIZE:
        return OnNcCalcSize(message);
    case WM_NCPAINT:
        return OnNcPaint(message);
    case WM_KEYDOWN:
        // Posted rather than sent, so the grid hides this viewer after the key handling here has
        // returned.
        if (message.wParam == VK_ESCAPE && m_grid) PostMessageW(m_grid, kCloseViewer, 0, 0);
        return false;
    case WM_RBUTTONDOWN: {
        // The menu comes from this module's resources, and its commands arrive here as WM_COMMAND.
        const winui::MenuHandle menu = winui::LoadMenuResource(ThisModule(), IDM_VIEWER_MENU);
        if (HMENU items = menu ? GetSubMenu(menu.Get(), 0) : nullptr) {
            POINT cursor{};
            GetCursorPos(&cursor);
            winui::TrackPopupMenu(items, TPM_LEFTBUTTON, cursor.x, cursor.y, m_window);
        }
        message.result = 0;
        return true;
    }
    case WM_COMMAND:
        if (LOWORD(message.wParam) == ID_COPY) {
            CHARRANGE range{};
            SendMessageW(m_window, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
            // The buffer holds the selection length plus a terminator; an inverted range gives a
            // one-character buffer.
            std::wstring text(static_cast<std::size_t>(std::max<LONG>(0, range.cpMax - range.cpMin)) + 1, L'\0');
            const LRESULT length = SendMessageW(m_window, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
            // Trimmed to the count EM_GETSELTEXT reports, which drops the terminator.
            text.resize(static_cast<std::size_t>(std::max<LRESULT>(0, length)));
            CopyTextToClipboard(text, m_window);
        } else if (LOWORD(message.wParam) == ID_DELETE && m_grid) {
            // The grid gets the id set by SetShownMessage and looks the row up itself.
            PostMessageW(m_grid, kDeleteShown, static_cast<WPARAM>(m_messageId), 0);
        } else {
            message.result = DefWindowProcW(m_window, message.message, message.wParam, message.lParam);
        }
        return true;
    default:
        return false;
    }
}
