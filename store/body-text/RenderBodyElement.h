#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Renders the element input[start, end) as text by its kind: quote,
// contacts, files, call participants, or (any other element) the text of
// each element in it. An element that is not well-formed renders empty.
// Entities in the result are left for the caller to decode.
std::wstring RenderBodyElement(std::wstring_view input, std::size_t start, std::size_t end);
