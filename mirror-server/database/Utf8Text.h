#pragma once
#include <string>
#include <string_view>

// The server's conversion of UTF-8 text from SQLite into wide text. It stops
// at a terminating zero, at a stray continuation byte and at a sequence cut
// short; what was decoded up to there is the result. Obsolete five- and
// six-byte sequences are skipped.
std::wstring DecodeUtf8(std::string_view text);

// Wide text as UTF-8, the form in which the server keeps narrow texts
// (paths, names, values handed to SQL).
std::string EncodeUtf8(std::wstring_view text);
