#pragma once
#include <windows.h>
#include <oleauto.h>

#include <cstdint>

// A Unix time in seconds as an automation DATE. The server's dates lie
// 0.125 day (three hours) after the plain conversion; clients rely on that.
DATE UnixTimeToDate(std::int64_t seconds);
