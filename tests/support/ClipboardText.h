#pragma once
#include <optional>
#include <string>

namespace testsupport {

// The clipboard's text, or nothing when it holds none or cannot be opened
// within seconds (someone left it open). Wine's clipboard manager opens it
// for a moment after every change, so one failed open proves nothing.
std::optional<std::wstring> ClipboardText();

}  // namespace testsupport
