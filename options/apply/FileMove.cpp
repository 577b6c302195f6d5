/*
 * Each step of a move that succeeds pushes a closure onto m_undo that reverses it. Rollback, which
 * the destructor also calls, runs these closures newest first. Commit drops them and deletes the
 * leftovers. The flags m_copied and m_setAside tell Commit which leftovers exist.
 */
#include "FileMove.h"

namespace {

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    // Keeps the trailing separator, so "D:\x\h.db" gives "D:\x\"; a bare name gives an empty
    // string.
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

}  // namespace

FileMove::FileMove(IFileOperations& files, std::wstring from, std::wstring to)
    : m_files(files), m_from(std::move(from)), m_to(std::move(to)) {}

FileMove::~FileMove() { Rollback(); }

DWORD FileMove::Stage(const std::wstring& staged) {
    FileIdentity source, folder;
    // Any Identify failure counts as different volumes and leads to a copy.
    const bool sameVolume = m_files.Identify(m_from, source) == ERROR_SUCCESS &&
                            m_files.Identify(FolderOf(m_to), folder) == ERROR_SUCCESS &&
                            source.volumeSerial == folder.volumeSerial;
    if (sameVolume) {
        const DWORD renamed = m_files.Rename(m_from, staged);
        if (renamed == ERROR_SUCCESS) {
            m_undo.push_back([this, staged] { m_files.Rename(staged, m_from); });
            return ERROR_SUCCESS;
        }
        // One drive letter can span several devices (a mounted folder).
        if (renamed != ERROR_NOT_SAME_DEVICE) return renamed;
    }
    // Registered first, so a copy that breaks off halfway leaves nothing.
    m_undo.push_back([this, staged] { m_files.Delete(staged); });
    m_copied = true;
    return m_files.CopyNew(m_from, staged);
}

DWORD FileMove::Run() {
    const std::wstring staged = StagingName(m_to);
    // A leftover of a move that was cut off (the process ended) is ours.
    m_files.Delete(staged);
    DWORD result = Stage(staged);
    if (result == ERROR_SUCCESS) {
        FileIdentity existing;
        if (m_files.Identify(m_to, existing) == ERROR_SUCCESS) {
            const std::wstring aside = SetAsideName(m_to);
            // A stale set-aside file would block the rename below.
            m_files.Delete(aside);
            result = m_files.Rename(m_to, aside);
            if (result == ERROR_SUCCESS) {
                m_setAside = true;
                m_undo.push_back([this, aside] { m_files.Rename(aside, m_to); });
            }
        }
    }
    if (result == ERROR_SUCCESS) {
        result = m_files.Rename(staged, m_to);
        // This undo runs first on rollback, so the staged file is back before the earlier closures
        // rename it to the source or delete it.
        if (result == ERROR_SUCCESS) m_undo.push_back([this, staged] { m_files.Rename(m_to, staged); });
    }
    if (result != ERROR_SUCCESS) Rollback();
    return result;
}

void FileMove::Commit() {
    if (m_committed) return;
    m_committed = true;
    m_undo.clear();
    if (m_setAside) m_files.Delete(SetAsideName(m_to));
    // After a rename the source is already gone, so it is deleted only after a copy.
    if (m_copied) m_files.Delete(m_from);
}

void FileMove::Rollback() {
    if (m_committed) return;
    while (!m_undo.empty()) {
        // Popped before it runs, so each step runs once even if Rollback is called again.
        auto step = std::move(m_undo.back());
        m_undo.pop_back();
        step();
    }
    m_copied = false;
    m_setAside = false;
}
