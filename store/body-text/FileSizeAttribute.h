#pragma once

#include <string_view>

// Size in kilobytes shown for a shared file: the byte count divided by 1024,
// plus one. The byte count is read as decimal, or as hexadecimal only after
// "0x" or "0X" (a leading zero does not mean octal); reading stops at the
// first character that is not a digit. Text without digits and negative
// counts read as 0 bytes; counts beyond the 64-bit range read as the
// largest 64-bit count, since the value comes from the sender.
long long FileSizeInKilobytes(std::wstring_view sizeAttribute);
