#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// The messenger's side of the run: its account folders under the made-up
// profile's application data, and the rows it writes to main.db.
class Messenger {
public:
    // Folder that holds the messenger's account folders ("...\Skype\").
    explicit Messenger(std::wstring folder, std::int64_t now) : m_folder(std::move(folder)), m_now(now) {}

    static constexpr const char* kOwner = "kv.owner";
    static constexpr const char* kSecondOwner = "second.user";
    // The recent conversations written by WriteAccounts, with their ids.
    static constexpr std::int64_t kDialogId = 9001;  // a dialog with a quote and non-ASCII letters in its name
    static constexpr std::int64_t kGroupId = 9002;   // a group chat
    static constexpr std::int64_t kLongId = 9003;    // a dialog long enough to page through
    static constexpr int kLongMessages = 160;
    static constexpr std::int64_t kFirstRecentId = 90001;

    std::wstring MainDbPath(const char* account) const;
    std::wstring AccountFolder(const char* account) const;

    // Writes the first account (a few thousand generated messages years ago,
    // then recent messages in a dialog and a group, NULL and odd bodies among
    // them, and one 20 days before the others) and a second account.
    void WriteAccounts() const;

    // Recent messages written by WriteAccounts that the first copy takes:
    // within five days of the newest message, with a body.
    std::int64_t RecentCopied() const { return m_recentCopied; }
    // The message 20 days old, outside the first copy's window.
    std::int64_t OldRecentId() const { return m_oldRecentId; }

    // A message written to the first account, with the text the history
    // window and the export show for it.
    struct Written {
        std::int64_t id;
        std::int64_t conversation;
        std::int64_t timestamp;
        bool own;           // written by the account's owner
        std::string text;   // plain text (UTF-8); empty when the body is NULL or empty
    };
    // Every message of the first account's recent conversations written so
    // far, in the order written.
    const std::vector<Written>& WrittenMessages() const { return m_written; }
    const Written& WrittenById(std::int64_t id) const;
    // The written message whose text is exactly this.
    const Written& WrittenByText(const std::string& text) const;
    // The conversation partner's display name (UTF-8) for the dialog.
    static std::string DialogPartnerName();
    // The group chat's display name (UTF-8).
    static std::string GroupName();

    // Appends one message to a conversation of the first account as the
    // messenger does, in its own commit; returns its id.
    std::int64_t Append(std::int64_t conversation, const std::string& body, std::int64_t timestamp) const;
    // Appends `count` messages in one commit; returns the last id.
    std::int64_t AppendBurst(std::int64_t conversation, int count, std::int64_t firstTimestamp) const;

    // The first value of fixed SQL on an account's main.db, as a number.
    long long Count(const char* account, const char* sql) const;

    std::int64_t Now() const { return m_now; }

private:
    std::wstring m_folder;
    std::int64_t m_now;
    mutable std::int64_t m_recentCopied = 0;
    mutable std::int64_t m_oldRecentId = 0;
    mutable std::int64_t m_nextId = kFirstRecentId;
    mutable std::vector<Written> m_written;
};

}  // namespace e2e
