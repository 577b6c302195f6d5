#pragma once
#include <string>

namespace testsupport {

// Points the C runtime's standard output at a file for the object's life
// and gives back what was written, so trace output can be checked.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    // Everything written so far.
    std::string Text();

private:
    void Restore();
    std::wstring m_file;
    int m_saved = -1;
};

}  // namespace testsupport
// Note: assertions made while a capture is alive print into the capture;
// read Text() and let the capture go before asserting.
