/*
 * Creates the page from its template and moves it to (x, y); the requested size is ignored, so the
 * template's size stays.
 */
#include "DialogPage.h"

void DialogPage::Create(HWND parent, int x, int y, int, int) {
    if (!CreateModeless(parent, m_templateId)) return;
    SetWindowPos(m_window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DialogPage::Show(int showCommand) {
    if (m_window) ShowWindow(m_window, showCommand);
}

void DialogPage::Destroy() { winui::Dialog::Destroy(); }
