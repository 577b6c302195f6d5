#pragma once

#include <string>
#include <string_view>

// Plain text of a stored message body: embedded elements (quotes, contacts,
// files, call participants, links, emoticons) rendered as text, the text
// between them kept, and the five XML entities decoded. Never fails.
std::wstring BodyXmlToText(std::wstring_view body);

// True when BodyXmlToText gives the body unchanged because it holds nothing
// to render or decode (no "<" and no "&"), so a caller may use it as it is.
bool IsPlainBodyText(std::wstring_view body);
