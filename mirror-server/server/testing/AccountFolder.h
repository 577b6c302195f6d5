#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MainDb.h"
#include "TempDir.h"

namespace servertest {

// A roaming application-data folder holding the messenger's folder "Skype";
// APPDATA names it inside the process while the object lives.
class MessengerFolder {
public:
    MessengerFolder();
    ~MessengerFolder();
    MessengerFolder(const MessengerFolder&) = delete;
    MessengerFolder& operator=(const MessengerFolder&) = delete;

    // The folder without a trailing backslash, as APPDATA holds it.
    std::wstring AppData() const;
    // Creates Skype\<relative> (every level) and returns its path with a
    // trailing backslash.
    std::wstring MakeFolder(const std::wstring& relative) const;
    // An empty file named name inside Skype\<relative>.
    std::wstring AddFile(const std::wstring& relative, const std::wstring& name) const;

private:
    testsupport::TempDir m_dir;
    std::wstring m_previousAppData;
    bool m_hadAppData = false;
};

// One account as the mirror meets it: Skype\<folder>\main.db with the
// standard rows, the plug-in's settings beside it naming a database folder,
// and a history database of the current schema there.
class Account {
public:
    static constexpr std::int64_t kNewest = 1431715959;

    Account(const MessengerFolder& folder, const std::wstring& relative, std::int64_t accountStatus = 7);

    testsupport::MainDb& Main() { return m_main; }
    const std::wstring& MainDbPath() const { return m_mainDbPath; }
    const std::wstring& HistoryPath() const { return m_historyPath; }
    // Points the settings at another database folder (created, with a new
    // history database) and returns the new history path.
    std::wstring MoveHistory(const std::wstring& folderName);
    // The settings name no database folder (as before the plug-in's first
    // start); the history file stays.
    void ForgetDbSetting();

    // A text message from bob in the dialog with bob.
    void AddMessage(std::int64_t id, std::int64_t timestamp);
    // A message from bob at kNewest + id, written by a thread and connection
    // of its own, as the messenger would while the mirror watches.
    void WriteLaterMessage(std::int64_t id);
    std::vector<std::int64_t> HistoryMessageIds() const;

private:
    void WriteDbSetting(const std::wstring& folder);

    std::wstring m_folder;
    std::wstring m_mainDbPath;
    std::wstring m_dataFolder;
    std::wstring m_historyPath;
    testsupport::MainDb m_main;
};

}  // namespace servertest
