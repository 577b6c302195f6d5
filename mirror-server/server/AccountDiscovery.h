#pragma once
#include <map>
#include <string>

// Account name -> full path of its main.db, ordered by the names' code units.
using AccountList = std::map<std::wstring, std::wstring>;

// Searches folder\name at every depth for files named exactly "main.db";
// the folder holding one gives the account name (a final '#' read as '.').
// A name found already keeps its first path.
void FindMainDbFiles(const std::wstring& folder, const std::wstring& name, AccountList& accounts);

// The accounts below the messenger's folder "Skype" of the application-data
// folder named by the environment variable "appdata"; none without it.
AccountList DiscoverAccounts();

// The application-data folder named by "appdata", without a trailing
// backslash; empty without it.
std::wstring ApplicationDataFolder();
// The messenger's folder in it ("Skype"); empty without it.
std::wstring MessengerFolderPath();

// The account name of a folder name: a final '#' read as '.'.
std::wstring AccountNameOfFolder(std::wstring folderName);
// The profile text handed to the account object: the first "#3a" read as ':'.
std::wstring ProfileTextOf(std::wstring accountName);
