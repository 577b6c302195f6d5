#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HistoryDb.h"
#include "MainDb.h"
#include "SeamFakes.h"
#include "TempDir.h"

// A history database of the current schema as the plug-in's store makes
// it: opened through the UTF-8 open call, so its text encoding is UTF-8 like
// main.db's (SQLite attaches only databases of the same encoding).
void CreateStoreHistoryDb(const std::wstring& path);

// An account as the mirror finds it: a folder with main.db, the plug-in's
// settings files naming the database folder, and a history database of the
// current schema there. The clock stands at kNow.
class MirrorWorld {
public:
    // Newest message time of the standard rows, and the clock a day later.
    static constexpr std::int64_t kNewest = 1431715959;
    static constexpr std::int64_t kNow = kNewest + 86400;
    static constexpr std::int64_t kDay = 86400;

    enum class DbSetting { Folder, FolderWithoutBackslash, None };
    struct Options {
        testsupport::MainDbSchema schema = testsupport::MainDbSchema::V70;
        bool withTimestampMs = true;
        DbSetting dbSetting = DbSetting::Folder;
        bool createHistory = true;
        std::wstring accountFolder = L"Account";
        // Version 70 files list the account's own user among the contacts; a
        // version 66 file need not.
        bool ownerContact = true;
    };

    MirrorWorld();
    explicit MirrorWorld(const Options& options);

    testsupport::MainDb& Main() { return m_main; }
    const std::wstring& MainDbPath() const { return m_mainDbPath; }
    std::string MainDbPathUtf8() const;
    // Where the mirror is to write: the setting's folder joined with "tovralin.db".
    const std::wstring& HistoryPath() const { return m_historyPath; }
    // Writes [DB] Path of the settings (an empty value removes it).
    void WriteDbSetting(const std::wstring& value);

    // The account kv.owner ("Alex Owner"); contacts 1 kv.owner (unless the
    // options leave it out), 2 bob, 3 carol, 4 a phone-only contact; the
    // dialog 1 with bob (identity "bob") and the group 2
    // ("#kv.owner/$carol;1234abcd") with all of them.
    void AddStandardRows();
    // A text message from bob in conversation 1 unless told otherwise.
    void AddMessage(std::int64_t id, std::int64_t timestamp, testsupport::OptText body = std::string("hi"),
                    std::int64_t convoId = 1, const std::string& author = "bob",
                    std::optional<std::int64_t> timestampMs = std::nullopt);

    // The skype_id of every history message, in order.
    std::vector<std::int64_t> HistoryMessageIds() const;
    std::wstring HistoryValue(const std::wstring& sql) const;
    void HistorySql(const std::wstring& sql) const;

    // The time every clock reader sees (kNow until set).
    void SetNow(std::int64_t unixTime) { m_clock.Set(unixTime); }

private:
    testsupport::TempDir m_dir;
    testsupport::FixedClock m_clock{kNow};
    std::wstring m_accountFolder;
    std::wstring m_mainDbPath;
    std::wstring m_dataFolder;
    std::wstring m_historyFolder;
    std::wstring m_historyPath;
    testsupport::MainDb m_main;
    bool m_ownerContact = true;
};
