#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "Window.h"

// The "..." button beside a folder edit: a mouse press on it opens the
// shell's folder browser (file-system folders only) over the active window,
// and the folder picked replaces the edit's text, ending with "\". Keys do
// not open it.
class CBrowseFolderButton : public winui::Window {
public:
    bool Attach(HWND button, HWND edit);

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    HWND m_edit = nullptr;
};

// The folder with "\" appended unless it ends in "\" or "/".
std::wstring WithTrailingSeparator(std::wstring folder);

namespace seams {
// Answers the folder picked (none: cancelled) instead of the shell's
// browser; an empty handler restores the real one.
void SetFolderBrowser(std::function<std::optional<std::wstring>(HWND owner)> handler);
}  // namespace seams
