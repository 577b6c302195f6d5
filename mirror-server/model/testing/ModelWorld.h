#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "CDBCache2.h"
#include "ComObject.h"
#include "LiveCaches.h"
#include "MainDb.h"
#include "TempDir.h"

namespace modeltest {

// Row ids of the fixture main.db (see ModelWorld.cpp for the rows).
namespace rows {
inline constexpr long kAccount = 1;
// Contacts: alice has every field set, bob mostly NULL (and blocked), carol
// is not authorised, then contacts with a quote and an underscore in their
// names, and one whose name looks like SQL.
inline constexpr long kAlice = 1, kBob = 2, kCarol = 3, kOHara = 4, kDaveX = 5, kPstn = 6;
inline constexpr long kMissing = 999;
// Conversations: the dialog with alice, the project group (bob left it),
// two team groups whose chat names differ only where one has '_'.
inline constexpr long kDialog = 10, kProject = 11, kTeamUnderscore = 12, kTeamZ = 13;
// Chats and their names.
inline constexpr long kProjectChat = 20, kTeamUnderscoreChat = 21, kTeamZChat = 22, kDialogChat = 23;
inline constexpr const wchar_t* kProjectChatName = L"#me.owner/$alice;a1b2";
inline constexpr const wchar_t* kTeamUnderscoreChatName = L"#me.owner/$team;a_1";
inline constexpr const wchar_t* kTeamZChatName = L"#me.owner/$team;aZ1";
inline constexpr const wchar_t* kDialogChatName = L"#me.owner/$alice;d1";
// Messages of the project chat (100-102), the team chats (103, 104), the
// dialog (105).
inline constexpr long kSaid = 100, kOwnMessage = 101, kSystemMessage = 102, kTeamUnderscoreMessage = 103,
                      kTeamZMessage = 104, kDialogMessage = 105;
// The call (in the project conversation) and its members; the members
// 40-47 carry the stored statuses of the status table.
inline constexpr long kCall = 30;
inline constexpr long kCallMember = 5;
// Contact groups: custom "Friends", built-in all-friends, one with an empty
// members text, one whose members text carries SQL, one with a quote.
inline constexpr long kFriends = 3, kAllFriends = 4, kEmptyGroup = 5, kHostileGroup = 6, kQuotedGroup = 7;
// Transfers: one with every field set, one with NULLs.
inline constexpr long kTransfer = 7, kBareTransfer = 8;
}  // namespace rows

// One fixture main.db for a test program, built on first use, with a table
// cache on it that is registered as alive. The database layer's pauses do
// not sleep while the world lives.
class ModelWorld {
public:
    static ModelWorld& Get();

    const std::wstring& MainDbPath() const { return m_mainDbPath; }
    CDBCache2& Cache() { return *m_cache; }
    testsupport::MainDb& Db() { return *m_db; }

    // A data object set up as the server sets one up: path, cache, table
    // and row id.
    template <class T>
    winlib::ObjectPtr<T> Make(const wchar_t* table, long rowId) {
        auto object = winlib::MakeObject<T>();
        if (!object) return object;
        object->SetPath(m_mainDbPath);
        object->SetCache(m_cache.get());
        object->SetTable(table);
        object->SetRowId(rowId);
        return object;
    }

private:
    ModelWorld();

    testsupport::TempDir m_folder;  // first, so it goes last
    std::wstring m_mainDbPath;
    std::unique_ptr<testsupport::MainDb> m_db;
    std::unique_ptr<CDBCache2> m_cache;
    LiveCacheRegistration m_registration;
};

// The interface of a freshly made object.
template <class I, class T>
winlib::ComPtr<I> As(const winlib::ObjectPtr<T>& object) {
    winlib::ComPtr<I> out;
    if (object) object.As(out);
    return out;
}

}  // namespace modeltest
