#pragma once
#include <stdexcept>
#include <string>

namespace e2e {

// A step of the run did not see what it waited for; the text names what was
// missing, the runner adds the step.
class StepFailure : public std::runtime_error {
public:
    explicit StepFailure(const std::string& what) : std::runtime_error(what) {}
};

// Narrow text for failure messages (UTF-8).
std::string Narrow(const std::wstring& text);
// Wide text from UTF-8.
std::wstring Widen(const std::string& text);

}  // namespace e2e
