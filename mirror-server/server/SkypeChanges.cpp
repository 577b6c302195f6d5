/*
 * Turns change reports from the cache's watches into _ISkypeEvents. Account status changes update
 * the online status and fire AttachmentStatus. Message status and conversation name changes fire
 * with a freshly loaded data object, and group name or member changes fire created, renamed,
 * deleted or users-changed events. Each handler first checks the report's event number against the
 * constants below, which match the numbers BuildCache registers, and builds its data objects on
 * the account's path and cache.
 */
#include "CDBCache2.h"
#include "ChatMessage.h"
#include "Conversation.h"
#include "Group.h"
#include "RowValues.h"
#include "ServerTables.h"
#include "Utf8SqlText.h"
#include "Skype.h"
#include "Utf8Text.h"

namespace {

constexpr long kAccountStatusChange = 7;
constexpr long kMessageStatusChange = 11;
constexpr long kConversationNameChange = 37;
constexpr long kGroupNameChange = 20;
constexpr long kGroupMembersChange = 18;
// The group type that counts as custom for created and renamed events; deletions fire for any
// type.
constexpr long kCustomGroupType = 12;

bool IsText(const VARIANT& value) { return value.vt == VT_BSTR; }
bool IsSet(const VARIANT& value) { return IsText(value) && SysStringLen(value.bstrVal) > 0; }
// An empty string counts as empty and never as set.
bool IsEmptyValue(const VARIANT& value) {
    return value.vt == VT_EMPTY || (IsText(value) && SysStringLen(value.bstrVal) == 0);
}
BSTR TextOf(const VARIANT& value) { return IsText(value) ? value.bstrVal : nullptr; }

bool IntegerOf(const VARIANT& value, long& number) {
    winlib::Variant copy(value);
    // A VT_I4 value is used as it is; any other is converted on a copy, so the report itself stays
    // untouched. Returns false when no conversion exists.
    if (copy.Type() != VT_I4 && FAILED(copy.ChangeType(VT_I4))) return false;
    number = copy.lVal;
    return true;
}

// A data object of the account's file and cache, not yet loaded.
template <class T>
winlib::ObjectPtr<T> NewDataObject(const std::wstring& mainDbPath, CDBCache2* cache) {
    // May return null, which every caller checks.
    winlib::ObjectPtr<T> object = winlib::MakeObject<T>();
    if (object) {
        object->SetPath(mainDbPath);
        object->SetCache(cache);
    }
    return object;
}

template <class I, class T>
winlib::ComPtr<I> InterfaceOf(const winlib::ObjectPtr<T>& object) {
    winlib::ComPtr<I> result;
    object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(result.Out()));
    return result;
}

}  // namespace

void Skype::OnAccountsStatus(const ChangeReport& report) {
    if (report.eventNumber != kAccountStatusChange) return;
    long status = 0;
    if (report.newValue.vt == VT_EMPTY || !IntegerOf(report.newValue, status)) return;
    long attachment = -1;
    // Only 7 and 8 fire. Status 8, which OnlineStatusOf rejects, maps to olsOffline here; status 3
    // stores 2 without an event, and 42 changes nothing.
    if (status == 7) {
        SetOnlineStatus(olsOnline);
        attachment = apiAttachAvailable;
    } else if (status == 8) {
        SetOnlineStatus(olsOffline);
        attachment = apiAttachNotAvailable;
    } else if (status >= 0 && status <= 6) {
        SetOnlineStatus(status - 1);
    }
    if (attachment < 0) return;
    winlib::BStr handle;
    get_CurrentUserHandle(handle.Out());
    Fire_AttachmentStatus(handle.Get(), attachment);
}

void Skype::OnMessagesAndConversations(const ChangeReport& report) {
    // A row that left main.db has nothing to load an object from.
    if (report.row.empty()) return;
    if (report.eventNumber == kMessageStatusChange) {
        auto message = NewDataObject<ChatMessage>(m_dbPath, m_cache.get());
        if (!message || FAILED(message->LoadChatMessageFromCacheRow(report.row))) return;
        TChatMessageType type = cmeUnknown;
        message->get_Type(&type);
        long status = 0;
        // Types 30 and 39 fire nothing. In the tests Type is chatmsg_type + 1, so these come from
        // chatmsg_type 29 and 38.
        if (type == 30 || type == 39 || !IntegerOf(report.newValue, status)) return;
        // The status is sent one below the new value, so 4 fires 3.
        Fire_MessageStatus(InterfaceOf<IChatMessage>(message).Get(), status - 1);
    } else if (report.eventNumber == kConversationNameChange) {
        auto conversation = NewDataObject<Conversation>(m_dbPath, m_cache.get());
        if (!conversation) return;
        conversation->LoadConversationFromCacheRow(report.row);
        // The new name is passed as it is; a non-text value passes null.
        Fire_ConversationsDisplayname(InterfaceOf<IConversation>(conversation).Get(), TextOf(report.newValue));
    }
}

void Skype::OnContactGroups(const ChangeReport& report) {
    if (report.eventNumber != kGroupMembersChange && report.eventNumber != kGroupNameChange) return;
    auto group = NewDataObject<Group>(m_dbPath, m_cache.get());
    if (!group) return;
    group->SetTable(server_tables::kContactGroups);
    // A group whose row is not loaded still names its row.
    group->SetRowId(report.rowId);
    const VARIANT& oldValue = report.oldValue;
    const VARIANT& newValue = report.newValue;
    // Loads the row and returns its index-1 value, the type, so a row starting "5","12" gives 12.
    auto loadedType = [&] {
        group->LoadGroupFromRow(report.row);
        return static_cast<long>(LeadingInteger(RowValue(report.row, 1)));
    };
    winlib::ComPtr<IGroup> object = InterfaceOf<IGroup>(group);
    if (report.eventNumber == kGroupMembersChange) {
        // Members cleared while an old list existed, as when the row itself is deleted, fire at
        // once with the old list and without loading the row.
        if (newValue.vt == VT_EMPTY && IsText(oldValue)) {
            Fire_GroupUsersChanged(object.Get(), TextOf(oldValue));
        } else if (IsText(newValue) && IsText(oldValue) && !report.row.empty()) {
            group->LoadGroupFromRow(report.row);
            Fire_GroupUsersChanged(object.Get(), TextOf(oldValue));
        }
        return;
    }
    if (IsEmptyValue(oldValue) && IsSet(newValue)) {
        // Created and renamed both pass the old text, which is empty for a created group, and fire
        // only for type 12 rows still present in main.db.
        if (!report.row.empty() && loadedType() == kCustomGroupType) Fire_GroupCreated(object.Get(), TextOf(oldValue));
    } else if (IsSet(oldValue) && IsSet(newValue)) {
        if (!report.row.empty() && loadedType() == kCustomGroupType) Fire_GroupRenamed(object.Get(), TextOf(oldValue));
    } else if (IsSet(oldValue) && IsEmptyValue(newValue)) {
        // Deletion needs no row, so it fires even for a row that has left main.db.
        Fire_GroupDeleted(object.Get(), TextOf(oldValue));
    }
}
