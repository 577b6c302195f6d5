#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// The windows of the test's desktop as another process sees them.
namespace desktop {

// The top-level window with exactly this class and title, or null.
HWND Find(const wchar_t* className, const wchar_t* title);
// Visible top-level windows of a class ("#32770" dialogs, "#32768" menus).
std::vector<HWND> VisibleOfClass(const wchar_t* className);
// Visible top-level windows of one process.
std::vector<HWND> VisibleOfProcess(DWORD processId);
DWORD ProcessOf(HWND window);
// A visible dialog box ("#32770") of the process with this title, other than
// `except`; null when there is none. Other tests share the display: only
// the process's own windows count.
HWND DialogOf(DWORD processId, const wchar_t* title = nullptr, HWND except = nullptr);
// The caption the system keeps for a window (a control of another process
// answers GetWindowText from it, not from its own text).
std::wstring Text(HWND window);
// A control's own text, asked with WM_GETTEXT (edits, combo boxes, status
// bars of other processes).
std::wstring SentText(HWND window);
std::wstring ClassName(HWND window);
// A window's direct and deeper children of a class.
std::vector<HWND> Children(HWND parent, const wchar_t* className);
// The first descendant with this control id, or null.
HWND Descendant(HWND parent, int id);
// The message box or dialog text of its static controls, joined by newlines.
std::wstring StaticTexts(HWND dialog);
// Presses a dialog button the way a click does: the dialog gets WM_COMMAND
// with BN_CLICKED from the button.
void PressButton(HWND dialog, int id);
// Sets an edit control's text as typing would leave it.
void SetText(HWND control, const std::wstring& text);

}  // namespace desktop

// Saves a picture of the whole screen through a Unix helper (xwd and
// convert), waiting for the file to be complete.
class Screenshots {
public:
    Screenshots(std::wstring helper, std::wstring folder) : m_helper(std::move(helper)), m_folder(std::move(folder)) {}
    // Writes folder\<name>.png, of the window alone when one is given; a
    // missing picture is reported on stderr, not as a failure of the step.
    void Take(const std::wstring& name, HWND window = nullptr) const;

private:
    std::wstring m_helper;
    std::wstring m_folder;
};

// "Z:\a\b" as "/a/b": Wine's drive Z: is the Unix root.
std::wstring UnixPath(const std::wstring& windowsPath);

}  // namespace e2e
