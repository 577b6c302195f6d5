/*
 * Runs the system font dialog on the module's own template, with a hook that hides the dialog's
 * colour controls and then calls the test seam; the seam's handler is shared under a mutex.
 */
#include "FontDialog.h"

#include <commdlg.h>

#include <mutex>

#include "ModulePath.h"
#include "OptionsResources.h"

namespace {

std::mutex g_lock;
std::function<void(HWND)> g_hook;

UINT_PTR CALLBACK HookProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return 0;
    ShowWindow(GetDlgItem(dialog, IDC_FONT_COLOUR_LIST), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, IDC_FONT_COLOUR_LABEL), SW_HIDE);
    std::function<void(HWND)> hook;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Copied under the lock, so the handler runs without holding it.
        hook = g_hook;
    }
    if (hook) hook(dialog);
    return TRUE;  // the focus goes where the dialog sets it
}

}  // namespace

bool FontDialog::Run(HWND owner) {
    // Works on a copy, so a cancelled dialog leaves m_font as it was.
    LOGFONTW font = m_font;
    CHOOSEFONTW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = owner;
    choose.lpLogFont = &font;
    choose.Flags = m_flags | CF_ENABLETEMPLATE | CF_ENABLEHOOK;
    choose.lpfnHook = HookProc;
    choose.hInstance = ThisModule();
    choose.lpTemplateName = MAKEINTRESOURCEW(IDD_FONT_DIALOG);
    if (!ChooseFontW(&choose)) return false;
    m_font = font;
    return true;
}

namespace seams {
void SetFontDialogHook(std::function<void(HWND dialog)> handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_hook = std::move(handler);
}
}  // namespace seams
