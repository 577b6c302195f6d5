#pragma once
#include <windows.h>

#include <string>

// Opens the palette popup under a colour button and runs it until the user
// picks an item or leaves it (Escape, a click elsewhere, a right click). The
// popup never takes the focus: it holds the mouse capture and reads the
// thread's keys itself, so the dialog behind it waits meanwhile. An empty
// text leaves its item out. True when an item was picked; `colour` is then
// the picked colour ("More Colors..." asks the system colour dialog, whose
// Cancel counts as nothing picked).
bool RunColorPalette(HWND button, COLORREF& colour, const std::wstring& automaticText, const std::wstring& moreText);
