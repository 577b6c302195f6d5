#pragma once
#include <string>

// A key of a history file's full path for the names of this process's
// events about that file: the plug-in's store and the server's mirror name
// the file from the same setting but may spell it differently (case, "/"
// or "\", "." and ".."); every spelling of one file gives one key. 16 hex
// digits, fit for an object's name.
std::wstring HistoryPathKey(const std::wstring& path);
