/*
 * Builds messenger folders for tests. MessengerFolder points APPDATA at its own directory for its
 * lifetime and restores the earlier value afterwards. Account lays out one account inside it: a
 * main.db holding the owner, contact bob and a conversation with him, a plug-in settings file
 * naming a data folder, and a history database whose folder is recorded in that data folder's
 * settings file. The helpers add messages to main.db, move or drop the history setting, and read
 * message ids back from the history.
 */
#include "AccountFolder.h"

#include <stdexcept>
#include <thread>

#include <windows.h>

#include "HistoryDb.h"
#include "MirrorWorld.h"

namespace servertest {
namespace {

std::string Ansi(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c);  // the test folders are ASCII
    return out;
}

std::wstring MadeFolders(const std::wstring& base, const std::wstring& relative) {
    std::wstring path = base;
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t end = relative.find(L'\\', start);
        const std::wstring part = relative.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!part.empty()) {
            path += part + L"\\";
            CreateDirectoryW(path.c_str(), nullptr);
        }
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return path;
}

}  // namespace

MessengerFolder::MessengerFolder() {
    wchar_t previous[2048] = {};
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", previous, 2048);
    // A length of 2048 or more means the value did not fit, and 0 means unset; both count as no
    // earlier value.
    m_hadAppData = length > 0 && length < 2048;
    if (m_hadAppData) m_previousAppData = previous;
    CreateDirectoryW(m_dir.File(L"Skype").c_str(), nullptr);
    SetEnvironmentVariableW(L"APPDATA", AppData().c_str());
}

MessengerFolder::~MessengerFolder() {
    // A null value deletes the variable when there was none before.
    SetEnvironmentVariableW(L"APPDATA", m_hadAppData ? m_previousAppData.c_str() : nullptr);
}

std::wstring MessengerFolder::AppData() const {
    const std::wstring& path = m_dir.Path();
    return path.substr(0, path.size() - 1);
}

std::wstring MessengerFolder::MakeFolder(const std::wstring& relative) const {
    return MadeFolders(m_dir.File(L"Skype\\"), relative);
}

std::wstring MessengerFolder::AddFile(const std::wstring& relative, const std::wstring& name) const {
    const std::wstring path = MakeFolder(relative) + name;
    testsupport::WriteFileBytes(path, "");
    return path;
}

// Lays out main.db at the account's root, KelvarinData, Kelvarin\PluginSettings.ini pointing at
// KelvarinData, and History\tovralin.db recorded in KelvarinData\HistoryApplicationSettings.ini.
Account::Account(const MessengerFolder& folder, const std::wstring& relative, std::int64_t accountStatus)
    : m_folder(folder.MakeFolder(relative)),
      m_mainDbPath(m_folder + L"main.db"),
      m_dataFolder(MadeFolders(m_folder, L"KelvarinData")),
      m_main(testsupport::MainDb::Create(m_mainDbPath, testsupport::MainDbSchema::V70, true)) {
    MadeFolders(m_folder, L"Kelvarin");
    testsupport::WriteFileBytes(m_folder + L"Kelvarin\\PluginSettings.ini",
                                "[HistoryApplication]\r\nSettingsPath=" + Ansi(m_dataFolder) + "\r\n");
    MoveHistory(L"History");
    m_main.AddAccount({.id = 1, .skypename = "kv.owner", .displayname = "Alex Owner", .status = accountStatus});
    m_main.AddContact({.id = 1, .skypename = "kv.owner", .displayname = "Alex Owner"});
    m_main.AddContact({.id = 2, .skypename = "bob", .displayname = "Bob"});
    m_main.AddConversation({.id = 1, .identity = "bob", .type = 1, .displayname = "Bob"});
    for (const char* who : {"kv.owner", "bob"}) m_main.AddParticipant({.convoId = 1, .identity = std::string(who)});
}

// The history database created earlier stays where it was; only the setting and HistoryPath move
// to the new file.
std::wstring Account::MoveHistory(const std::wstring& folderName) {
    const std::wstring folder = MadeFolders(m_folder, folderName);
    m_historyPath = folder + L"tovralin.db";
    CreateStoreHistoryDb(m_historyPath);
    WriteDbSetting(folder);
    return m_historyPath;
}

// An empty settings file leaves no history path configured.
void Account::ForgetDbSetting() { testsupport::WriteFileBytes(m_dataFolder + L"HistoryApplicationSettings.ini", ""); }

void Account::WriteDbSetting(const std::wstring& folder) {
    testsupport::WriteFileBytes(m_dataFolder + L"HistoryApplicationSettings.ini", "[DB]\r\nPath=" + Ansi(folder) + "\r\n");
}

void Account::AddMessage(std::int64_t id, std::int64_t timestamp) {
    m_main.AddMessage({.id = id, .convoId = 1, .author = "bob", .timestamp = timestamp,
                       .bodyXml = std::string("message ") + std::to_string(id)});
}

// Writes through a connection of its own, on a thread joined before returning, so the captured
// references stay valid; id 5 gets time kNewest + 5.
void Account::WriteLaterMessage(std::int64_t id) {
    std::thread([&] {
        auto writer = testsupport::MainDb::Open(m_mainDbPath);
        writer.AddMessage({.id = id, .convoId = 1, .author = "bob", .timestamp = kNewest + id,
                           .bodyXml = std::string("later ") + std::to_string(id)});
    }).join();
}

std::vector<std::int64_t> Account::HistoryMessageIds() const {
    // The watcher may be writing the history this very moment: read again
    // for a while before giving up.
    testsupport::HistoryRows rows;
    // Up to 500 tries 10 ms apart, about five seconds, before the last error is rethrown.
    for (int attempt = 1;; ++attempt) {
        try {
            rows = testsupport::QueryHistoryDb(m_historyPath, L"select skype_id from Messages order by skype_id");
            break;
        } catch (const std::runtime_error&) {
            if (attempt == 500) throw;
            Sleep(10);
        }
    }
    std::vector<std::int64_t> ids;
    for (const auto& row : rows) ids.push_back(std::stoll(row.at(0)));
    return ids;
}

}  // namespace servertest
