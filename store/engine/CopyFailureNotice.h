#pragma once
#include <string>

// The server's mirror could not copy new messages into the history database
// although neither the history nor the messenger's main.db was found damaged
// (copy_failure_signal): tells the user (TellUserAboutHistory) which file
// and SQLite's reason, and that the copy is tried again. The mirror says
// each cause once, until a copy goes through; the box closes when one does.
void TellCopyFailed(const std::wstring& reason);

// The notice's text for the history database at `historyPath`; `reason` is
// SQLite's error text, left out when empty.
std::wstring CopyFailureText(const std::wstring& historyPath, const std::wstring& reason);
