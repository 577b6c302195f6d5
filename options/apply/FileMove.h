#pragma once
#include <functional>
#include <string>
#include <vector>

#include "FileOperations.h"

// Moves one file so that every step can be undone until the move is
// committed. The file is first staged under a temporary name beside its
// destination: renamed when both are on one volume, else copied and flushed.
// A file already at the destination is set aside, and the staged file takes
// its place. Commit then deletes what was set aside and, after a copy, the
// source. An uncommitted move undoes its steps in reverse order when it is
// rolled back or destroyed, so the source is where it was and nothing this
// move made is left behind.
class FileMove {
public:
    FileMove(IFileOperations& files, std::wstring from, std::wstring to);
    ~FileMove();
    FileMove(const FileMove&) = delete;
    FileMove& operator=(const FileMove&) = delete;

    // ERROR_SUCCESS with the file at its destination, or the first failure,
    // with every step already undone.
    DWORD Run();
    // Keeps the move. What cannot be deleted now stays; the moved file is in
    // place either way.
    void Commit();
    // Undoes the steps done so far; nothing once committed.
    void Rollback();

    // The names the move works with beside the destination.
    static std::wstring StagingName(const std::wstring& to) { return to + L".moving"; }
    static std::wstring SetAsideName(const std::wstring& to) { return to + L".replaced"; }

private:
    DWORD Stage(const std::wstring& staged);

    IFileOperations& m_files;
    std::wstring m_from;
    std::wstring m_to;
    bool m_copied = false;
    bool m_setAside = false;
    bool m_committed = false;
    std::vector<std::function<void()>> m_undo;
};
