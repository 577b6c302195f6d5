#pragma once
#include <stdexcept>
#include <string>
#include <vector>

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

// Ids for a failure message: the first twenty, then how many in all.
template <class Id>
std::string ListedIds(const std::vector<Id>& ids) {
    constexpr std::size_t kShown = 20;
    std::string text;
    for (std::size_t i = 0; i < ids.size() && i < kShown; ++i) text += (i ? ", " : "") + std::to_string(ids[i]);
    return ids.size() > kShown ? text + ", ... (" + std::to_string(ids.size()) + ")" : text;
}

}  // namespace e2e
