/*
 * Fills a conversation's id, display name and handle from a query row or from the cache's row, and
 * answers the IConversation getters from those fields. A getter reads a text from the database
 * again while its field is empty. Participants become a user collection only on the first load
 * that brings any.
 */
#include "Conversation.h"

#include "Guard.h"
#include "RowValues.h"
#include "ServerTables.h"
#include "Utf8SqlText.h"
#include "UserCollections.h"
#include "Utf8ToBstr.h"

HRESULT Conversation::LoadConversationFromRow(const DbRow& row, std::size_t first, const DbRows* participantRows) {
    return winlib::Guarded([&] {
        // The leading digits of the first column give the id, so "11" becomes row 11.
        SetRowId(static_cast<long>(LeadingInteger(RowValue(row, first))));
        m_displayName = Utf8ToBstr(RowValue(row, first + 1));
        m_handle = Utf8ToBstr(RowValue(row, first + 2));
        // A collection that is already filled is never replaced, so a later load with other
        // participants is ignored.
        if (participantRows && !participantRows->empty() && !m_users) {
            return FillUserCollection(*participantRows, Path(), m_cache, server_tables::kContacts, m_users.Out());
        }
        return S_OK;
    });
}

void Conversation::LoadConversationFromCacheRow(const DbRow& row) {
    // Column 1, the type, is skipped here; get_Type reads it from the database instead.
    SetRowId(static_cast<long>(LeadingInteger(RowValue(row, 0))));
    m_handle = Utf8ToBstr(RowValue(row, 2));
    m_displayName = Utf8ToBstr(RowValue(row, 3));
}

STDMETHODIMP Conversation::get_DisplayName(BSTR* out) { return GetCachedStringProperty(m_displayName, "displayname", out); }

STDMETHODIMP Conversation::get_Handle(BSTR* out) { return GetCachedStringProperty(m_handle, "identity", out); }

STDMETHODIMP Conversation::get_Users(IUserCollection** out) {
    if (!out) return E_POINTER;
    return m_users.CopyTo(out);
}
