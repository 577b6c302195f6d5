/*
 * Lays out a test account in a temporary folder: an account folder with main.db and a Kelvarin
 * subfolder whose PluginSettings.ini points SettingsPath at the data folder, a
 * HistoryApplicationSettings.ini there naming the history folder as the options choose, and,
 * unless turned off, a history database. After construction, AddStandardRows and AddMessage fill
 * main.db, and the history helpers query the file at m_historyPath.
 */
#include "MirrorWorld.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "HistoryDbSchema.h"
#include "Utf8Text.h"

namespace {

std::wstring MadeFolder(const std::wstring& folder) {
    // The result is ignored, so a folder that already exists is not an error.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::string Ansi(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c);  // the test folders are ASCII
    return out;
}

}  // namespace

void CreateStoreHistoryDb(const std::wstring& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(EncodeUtf8(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here too;
        // closing a null handle does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot create the history database");
    }
    try {
        testsupport::WriteHistorySchema(db, 18, false);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

MirrorWorld::MirrorWorld() : MirrorWorld(Options{}) {}

MirrorWorld::MirrorWorld(const Options& options)
    : m_accountFolder(MadeFolder(m_dir.File(options.accountFolder + L"\\"))),
      m_mainDbPath(m_accountFolder + L"main.db"),
      m_dataFolder(MadeFolder(m_dir.File(L"Data\\"))),
      m_historyFolder(MadeFolder(m_dir.File(L"History\\"))),
      m_main(testsupport::MainDb::Create(m_mainDbPath, options.schema, options.withTimestampMs)),
      m_ownerContact(options.ownerContact) {
    MadeFolder(m_accountFolder + L"Kelvarin");
    testsupport::WriteFileBytes(m_accountFolder + L"Kelvarin\\PluginSettings.ini",
                                "[HistoryApplication]\r\nSettingsPath=" + Ansi(m_dataFolder) + "\r\n");
    std::wstring setting;
    switch (options.dbSetting) {
        case DbSetting::Folder:
            setting = m_historyFolder;
            m_historyPath = m_historyFolder + L"tovralin.db";
            break;
        case DbSetting::FolderWithoutBackslash:
            setting = m_historyFolder.substr(0, m_historyFolder.size() - 1);
            m_historyPath = setting + L"tovralin.db";
            break;
        // No setting is written, so WriteDbSetting gets an empty value, yet the history file is
        // still expected in the history folder.
        case DbSetting::None:
            m_historyPath = m_historyFolder + L"tovralin.db";
            break;
    }
    WriteDbSetting(setting);
    if (options.createHistory) CreateStoreHistoryDb(m_historyPath);
}

std::string MirrorWorld::MainDbPathUtf8() const { return EncodeUtf8(m_mainDbPath); }

void MirrorWorld::WriteDbSetting(const std::wstring& value) {
    // An empty value writes a [Logging] section in place of [DB], so the text names no path.
    const std::string text = value.empty() ? "[Logging]\r\nLoggingInfo=0\r\n" : "[DB]\r\nPath=" + Ansi(value) + "\r\n";
    testsupport::WriteFileBytes(m_dataFolder + L"HistoryApplicationSettings.ini", text);
}

void MirrorWorld::AddStandardRows() {
    m_main.AddAccount({.id = 1, .skypename = "kv.owner", .displayname = "Alex Owner", .status = 7});
    // Contact 1 is added only when the options keep the owner among the contacts.
    if (m_ownerContact) m_main.AddContact({.id = 1, .skypename = "kv.owner", .displayname = "Alex Owner"});
    m_main.AddContact({.id = 2, .skypename = "bob", .displayname = "Bob"});
    m_main.AddContact({.id = 3, .skypename = "carol", .displayname = "Carol"});
    m_main.AddContact({.id = 4, .pstnnumber = "+15550100", .displayname = "Phone Friend"});
    m_main.AddConversation({.id = 1, .identity = "bob", .type = 1, .displayname = "Bob"});
    m_main.AddConversation({.id = 2, .identity = "#kv.owner/$carol;1234abcd", .type = 2, .displayname = "Team"});
    // Dialog 1 holds two participants and group 2 all four, the phone-only contact by its number.
    for (const char* who : {"kv.owner", "bob"}) m_main.AddParticipant({.convoId = 1, .identity = std::string(who)});
    for (const char* who : {"kv.owner", "bob", "carol", "+15550100"})
        m_main.AddParticipant({.convoId = 2, .identity = std::string(who)});
}

void MirrorWorld::AddMessage(std::int64_t id, std::int64_t timestamp, testsupport::OptText body, std::int64_t convoId,
                             const std::string& author, std::optional<std::int64_t> timestampMs) {
    testsupport::MessageRow row{.id = id, .convoId = convoId, .author = author, .timestamp = timestamp,
                                .bodyXml = std::move(body)};
    // Set only when given, so otherwise the row keeps its default.
    if (timestampMs) row.timestampMs = *timestampMs;
    m_main.AddMessage(row);
}

std::vector<std::int64_t> MirrorWorld::HistoryMessageIds() const {
    std::vector<std::int64_t> ids;
    for (const auto& row : testsupport::QueryHistoryDb(m_historyPath, L"select skype_id from Messages order by skype_id"))
        ids.push_back(std::stoll(row.at(0)));
    return ids;
}

std::wstring MirrorWorld::HistoryValue(const std::wstring& sql) const {
    return testsupport::QueryHistoryValue(m_historyPath, sql);
}

void MirrorWorld::HistorySql(const std::wstring& sql) const { testsupport::ExecuteHistorySql(m_historyPath, sql); }
