#pragma once
#include <string>

#include "Download.h"

// Downloads the address into a temporary file (%TEMP%\{GUID}) and appends
// its words (runs of characters between white space) to `out`, without
// separators. The text is only read, never run or shown. The temporary file
// is deleted on every path. False, with `out` unchanged, when the download
// fails or is stopped.
bool DownloadText(const std::wstring& address, std::string& out, const DownloadStop& stop = {});
