#pragma once
#include <windows.h>

#include <string>

// Text forms of settings values. Numbers are written and read in the
// classic "C" conventions whatever locale the process has set.
namespace settings {

// Flag: written "1" or "0"; read as on only when the number at the start of
// the text (after optional blanks) is 1. "0", "2", "-1", "yes" are off.
std::wstring FormatFlag(bool on);
bool ParseFlag(const std::wstring& text);

// Integer: signed decimal; 0 when the text does not start with a number.
std::wstring FormatInteger(int value);
int ParseInteger(const std::wstring& text);
// An integer that must lie within [low, high] to be used: the number at the
// start of the text (0 when there is none); a number outside the range, or
// one too long for 32 bits, gives the fallback instead.
int ParseIntegerWithin(const std::wstring& text, int low, int high, int fallback);

// Colour: the COLORREF as unsigned decimal, so the colour button's
// "Automatic" 0xFF000000 is 4278190080. The fallback comes back when the
// text is not an unsigned decimal of 32 bits.
std::wstring FormatColour(COLORREF colour);
COLORREF ParseColour(const std::wstring& text, COLORREF fallback);

// Fraction: decimal with up to six significant digits, such as 0.6. The
// fallback comes back when the text does not start with a finite number
// ("nan", "inf" and "1e999" included).
std::wstring FormatFraction(double value);
double ParseFraction(const std::wstring& text, double fallback);
// A share of a whole: a finite value from 0 to 1.
bool IsShare(double value);

// A face name as a LOGFONTW holds it: at most 31 characters (a surrogate
// pair is never split).
std::wstring CutFaceName(const std::wstring& text);

// [DB] Path as stored: when the text after the last path separator contains
// ".db", that file name is dropped and the folder (with its separator) kept;
// otherwise the text is unchanged ("D:\Hist\" stays "D:\Hist\").
std::wstring DatabaseFolderFromPathSetting(const std::wstring& text);
// The history database in that folder: plain concatenation with
// "tovralin.db", since the folder ends with its separator.
std::wstring HistoryDatabasePath(const std::wstring& folder);

}  // namespace settings
