#pragma once
#include <windows.h>

#include <string>

// The module that holds this code: the plug-in library when linked into it,
// the program itself when linked into an executable. Our window classes,
// dialog templates and resources belong to it.
HMODULE ThisModule();

// Its full file name; empty when it cannot be read.
std::wstring GetModulePath();

// Full file name of the process's program (the host program when the
// plug-in runs in it); empty when it cannot be read.
std::wstring GetProgramPath();

// Keeps the drive and folder of a path, with the trailing separator ("\" or
// "/"), so a file name can be appended directly: "C:\a\b.ini" -> "C:\a\".
// A bare file name becomes empty; "C:b.ini" becomes "C:".
void RemoveFileName(std::wstring& path);
