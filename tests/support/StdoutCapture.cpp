/*
 * Works like the standard error capture, but for standard output and in text mode. Restoring is
 * split out into Restore, which runs at most once.
 */
#include "StdoutCapture.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "TempDir.h"

namespace testsupport {

StdoutCapture::StdoutCapture() {
    wchar_t dir[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"kvo", 0, name);
    m_file = name;
    std::fflush(stdout);
    m_saved = _dup(_fileno(stdout));
    int fd = _wopen(m_file.c_str(), _O_WRONLY | _O_TRUNC | _O_TEXT);
    _dup2(fd, _fileno(stdout));
    _close(fd);
}

void StdoutCapture::Restore() {
    // m_saved is -1 once restored, so a second call does nothing.
    if (m_saved < 0) return;
    std::fflush(stdout);
    _dup2(m_saved, _fileno(stdout));
    _close(m_saved);
    m_saved = -1;
}

StdoutCapture::~StdoutCapture() {
    Restore();
    DeleteFileW(m_file.c_str());
}

std::string StdoutCapture::Text() {
    std::fflush(stdout);
    return ReadFileBytes(m_file);
}

}  // namespace testsupport
