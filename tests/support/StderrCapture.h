#pragma once
#include <string>
#include <vector>

namespace testsupport {

// Points the C runtime's standard error at a file for the object's life, so
// error lines (such as the store's "SQL QUERY ERROR: ") can be checked.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Everything written so far.
    std::string Text();
    // Lines of the text that contain `fragment`.
    std::vector<std::string> LinesWith(const std::string& fragment);

private:
    std::wstring m_file;
    int m_saved = -1;
};

}  // namespace testsupport
