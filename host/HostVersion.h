#pragma once

// The host program's file version: its resource and its crash-dump names use
// the same numbers.
#define KELVARIN_HOST_VERSION_NUMBERS 2, 1, 1, 1130
#define KELVARIN_HOST_VERSION_TEXT "2.1.1.1130"
#define KELVARIN_HOST_VERSION_WIDE L"2.1.1.1130"
