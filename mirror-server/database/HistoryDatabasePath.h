#pragma once
#include <string>

// The history database of the account whose main.db is at mainDbPath (both
// UTF-8): the database folder from the plug-in's settings joined directly
// with "tovralin.db", as the plug-in joins them. Empty when the settings
// name no database folder.
std::string HistoryDatabasePath(const std::string& mainDbPath);
