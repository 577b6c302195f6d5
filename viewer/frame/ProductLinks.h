#pragma once
#include <windows.h>

#include <string>

// The product's addresses (build constants) and the one way the viewer
// opens them: only "https://" and "mailto:" targets reach the shell.
namespace product_links {

inline constexpr const wchar_t* kWebsite = L"https://kelvarin.example/";
inline constexpr const wchar_t* kManual = L"https://kelvarin.example/manual/";
inline constexpr const wchar_t* kSupportMail = L"support@kelvarin.example";

bool IsSafeLink(const std::wstring& target);
// False (and nothing opened) for any other kind of target.
bool Open(HWND owner, const std::wstring& target);

}  // namespace product_links
