#pragma once
#include <string>

// The support mailbox on the product's reserved host.
inline constexpr wchar_t kSupportMailbox[] = L"support@kelvarin.example";

// The mail link of a prepared support request: "mailto:", the mailbox, the
// subject "Kelvarin Support Request" and a body that asks for the issue and
// the system details (line breaks escaped as %0D%0A).
std::wstring SupportRequestLink();
