/*
 * Converts the UTF-8 main.db path to wide text for the folder lookup, and the joined result back
 * to UTF-8.
 */
#include "HistoryDatabasePath.h"

#include "SettingsFiles.h"
#include "Utf8Text.h"

std::string HistoryDatabasePath(const std::string& mainDbPath) {
    const std::wstring folder = FindHistoryDatabaseFolder(DecodeUtf8(mainDbPath));
    if (folder.empty()) return {};
    return EncodeUtf8(folder + L"tovralin.db");
}
