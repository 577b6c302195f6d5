#pragma once
#include <windows.h>

#include <functional>
#include <string>

// Opens a document or address with the program the user chose for it
// (ShellExecuteW, verb "open"). Tests install a handler that records it.
namespace winui {

bool ShellOpen(HWND owner, const std::wstring& target);

// Answers whether it opened; an empty handler restores the real call.
using ShellOpenHandler = std::function<bool(HWND owner, const std::wstring& target)>;
void SetShellOpenHandler(ShellOpenHandler handler);

}  // namespace winui
