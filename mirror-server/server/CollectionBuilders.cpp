#include "CollectionBuilders.h"

#include "Chat.h"
#include "ChatMessage.h"
#include "Collections.h"
#include "Conversation.h"
#include "DbConnection.h"
#include "Group.h"
#include "Guard.h"
#include "MainDbReadFailure.h"
#include "RowValues.h"
#include "ServerTables.h"
#include "Utf8SqlText.h"
#include "Utf8Text.h"

namespace {

// Creates the collection, one object per non-empty row, and hands it out.
template <class CollectionClass, class ItemClass, class Interface, class Load>
HRESULT Build(const RowSelect& select, const std::wstring& mainDbPath, CDBCache2* cache, const wchar_t* table,
              Interface** out, Load load) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        winlib::ObjectPtr<CollectionClass> collection;
        DbRows rows;
        HRESULT hr = SelectFromMainDb(select.columns, select.tables, select.conditions, mainDbPath, rows);
        if (FAILED(hr)) return hr;
        hr = winlib::CreateObject<CollectionClass>(collection);
        if (FAILED(hr)) return hr;
        for (const DbRow& row : rows) {
            if (row.empty()) continue;
            winlib::ObjectPtr<ItemClass> item;
            hr = winlib::CreateObject<ItemClass>(item);
            if (FAILED(hr)) return hr;
            item->SetPath(mainDbPath);
            item->SetCache(cache);
            item->SetTable(table);
            load(*item, row);
            hr = collection->Add(item.Get());
            if (FAILED(hr)) return hr;
        }
        return collection->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(out));
    });
}

long IdOf(const DbRow& row) { return static_cast<long>(LeadingInteger(RowValue(row, 0))); }

}  // namespace

HRESULT BuildChats(const RowSelect& select, const std::wstring& mainDbPath, CDBCache2* cache,
                   IChatCollection** out) {
    return Build<ChatCollection, Chat>(select, mainDbPath, cache, server_tables::kChats, out,
                                       [](Chat& chat, const DbRow& row) { chat.LoadChatFromRow(row, 0, nullptr); });
}

HRESULT BuildChatMessages(const RowSelect& select, const std::wstring& mainDbPath, CDBCache2* cache,
                          IChatMessageCollection** out) {
    return Build<ChatMessageCollection, ChatMessage>(
        select, mainDbPath, cache, server_tables::kMessages, out,
        [](ChatMessage& message, const DbRow& row) { message.SetRowId(IdOf(row)); });
}

HRESULT BuildConversations(const RowSelect& select, const std::wstring& mainDbPath, CDBCache2* cache,
                           IConversationCollection** out) {
    return Build<ConversationCollection, Conversation>(
        select, mainDbPath, cache, server_tables::kConversations, out,
        [](Conversation& conversation, const DbRow& row) { conversation.LoadConversationFromRow(row, 0, nullptr); });
}

HRESULT BuildGroups(const RowSelect& select, const std::wstring& mainDbPath, CDBCache2* cache,
                    IGroupCollection** out) {
    return Build<GroupCollection, Group>(select, mainDbPath, cache, server_tables::kContactGroups, out,
                                         [](Group& group, const DbRow& row) { group.SetRowId(IdOf(row)); });
}
