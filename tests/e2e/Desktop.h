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
std::wstring Text(HWND window);
std::wstring ClassName(HWND window);
// A window's direct and deeper children of a class.
std::vector<HWND> Children(HWND parent, const wchar_t* className);
// The message box or dialog text of its static controls, joined by newlines.
std::wstring StaticTexts(HWND dialog);
// Presses a dialog button the way a click does: the dialog gets WM_COMMAND
// with BN_CLICKED from the button.
void PressButton(HWND dialog, int id);

}  // namespace desktop

// Saves a picture of the whole screen through a Unix helper (xwd and
// convert), waiting for the file to be complete.
class Screenshots {
public:
    Screenshots(std::wstring helper, std::wstring folder) : m_helper(std::move(helper)), m_folder(std::move(folder)) {}
    // Writes folder\<name>.png; a missing picture is reported on stderr, not
    // as a failure of the step.
    void Take(const std::wstring& name) const;

private:
    std::wstring m_helper;
    std::wstring m_folder;
};

// "Z:\a\b" as "/a/b": Wine's drive Z: is the Unix root.
std::wstring UnixPath(const std::wstring& windowsPath);

}  // namespace e2e
