#pragma once
#include <windows.h>

class ColorAttributes;
class SkypeInfo;

// The history window's Options command: runs the Options dialog over the
// active window on a copy of the window's style table, and on OK stores the
// history permissions the user changed and reloads the window's styles from
// the settings file. Answers the dialog's result (1 OK, 2 Cancel).
INT_PTR ShowOptionsDialog(HWND owner, ColorAttributes& styles, SkypeInfo& info);
