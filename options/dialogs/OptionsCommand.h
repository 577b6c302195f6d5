#pragma once
#include <windows.h>

#include "RowCallbacks.h"

class ColorAttributes;
class SkypeInfo;

struct OptionsOutcome {
    INT_PTR result = 0;  // the dialog's: 1 OK, 2 Cancel
    AllowMap changed;    // on OK: the history permissions the user changed, with their new flag
};

// The history window's Options command: runs the Options dialog over the
// active window on a copy of the window's style table, and on OK stores the
// history permissions the user changed and reloads the window's styles from
// the settings file. Permissions that cannot be stored are told, put back
// as stored in the names, and not answered as changed.
OptionsOutcome ShowOptionsDialog(HWND owner, ColorAttributes& styles, SkypeInfo& info);
