/*
 * Redirects the C runtime's standard error descriptor to a new temporary file and keeps a
 * duplicate of the old descriptor. Text() reads the file back on request, and the destructor puts
 * the saved descriptor back and deletes the file.
 */
#include "StderrCapture.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sstream>

#include "TempDir.h"

namespace testsupport {

StderrCapture::StderrCapture() {
    wchar_t dir[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"kve", 0, name);
    m_file = name;
    // Flushing first keeps earlier buffered output out of the file. In the destructor, the same
    // flush sends captured output into the file before the descriptor is restored.
    std::fflush(stderr);
    m_saved = _dup(_fileno(stderr));
    int fd = _wopen(m_file.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
    _dup2(fd, _fileno(stderr));
    _close(fd);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    _dup2(m_saved, _fileno(stderr));
    _close(m_saved);
    DeleteFileW(m_file.c_str());
}

std::string StderrCapture::Text() {
    std::fflush(stderr);
    return ReadFileBytes(m_file);
}

std::vector<std::string> StderrCapture::LinesWith(const std::string& fragment) {
    std::vector<std::string> lines;
    std::istringstream in(Text());
    std::string line;
    while (std::getline(in, line))
        if (line.find(fragment) != std::string::npos) lines.push_back(line);
    return lines;
}

}  // namespace testsupport
