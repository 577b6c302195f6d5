#pragma once

#include <string>

// Replaces "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;" in one left-to-right
// pass; a decoded "&" never starts another entity. Anything else that looks
// like an entity (numeric references included) stays as it is.
void DecodeXmlEntities(std::wstring& text);
