#pragma once
#include <string>

// A damaged history file that the plug-in's store could not set aside
// (another program holds it): the store stays closed on it, and the
// server's mirror in the same process writes nothing into it either, for as
// long as that file is at the history's path. The mark is a named object of
// this process per file (its name holds the process id and the file's
// identity), so a fresh file put in its place later is not marked; the
// module that marks keeps it until the process ends.
namespace damaged_history_mark {

// The name of the mark of the file now at `path`; empty when the file
// cannot be identified.
std::wstring Name(const std::wstring& path);
// Marks the file now at `path`; false when it cannot be identified or the
// mark cannot be made.
bool Mark(const std::wstring& path);
// Whether the file now at `path` is marked.
bool IsMarked(const std::wstring& path);

}  // namespace damaged_history_mark
