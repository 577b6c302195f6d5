/*
 * Implements the chat object's name, messages, status, type and member lists. The name is kept
 * twice, as a BSTR for callers and as UTF-8 for binding into queries, and SetName keeps the two in
 * step. A chat is filled either from a result row by LoadChatFromRow or from its own row by
 * put_RawId. The members and the type are cached on the object after the first read.
 */
#include "Chat.h"

#include "ChatMessages.h"
#include "DbConnection.h"
#include "Guard.h"
#include "RowValues.h"
#include "Seams.h"
#include "ServerTables.h"
#include "Utf8SqlText.h"
#include "UserCollections.h"
#include "Utf8Text.h"
#include "Utf8ToBstr.h"

void Chat::SetName(winlib::BStr name) {
    m_name = std::move(name);
    // Bound into queries against main.db, whose texts are UTF-8.
    m_nameUtf8 = EncodeUtf8(m_name.View());
}

// Reads three columns from first on: row id, name and type. Members are filled only when
// participant rows are given, are non-empty and no collection is cached yet, so an existing list
// is never replaced.
HRESULT Chat::LoadChatFromRow(const DbRow& row, std::size_t first, const DbRows* participantRows) {
    return winlib::Guarded([&] {
        SetRowId(static_cast<long>(LeadingInteger(RowValue(row, first))));
        SetName(Utf8ToBstr(RowValue(row, first + 1)));
        m_type = static_cast<long>(LeadingInteger(RowValue(row, first + 2)));
        if (participantRows && !participantRows->empty() && !m_members) {
            return FillUserCollection(*participantRows, Path(), m_cache, server_tables::kContacts, m_members.Out());
        }
        return S_OK;
    });
}

STDMETHODIMP Chat::get_Name(BSTR* out) {
    if (!out) return E_POINTER;
    return m_name.CopyTo(out);
}

STDMETHODIMP Chat::get_Messages(IChatMessageCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A chat without a name has no messages to show.
    if (m_name.Empty()) return NewEmptyChatMessageCollection(out);
    return SelectChatMessages(m_nameUtf8, Path(), m_cache, out);
}

STDMETHODIMP Chat::get_Status(TChatStatus* out) {
    if (!out) return E_POINTER;
    long type = 0;
    const HRESULT hr = GetIntProperty("type", &type);
    *out = static_cast<TChatStatus>(SUCCEEDED(hr) ? type - 1 : type);
    return hr;
}

STDMETHODIMP Chat::get_Type(TChatType* out) {
    if (!out) return E_POINTER;
    // -1 means the type has not been read yet. Once read it is kept, so later calls skip the
    // property read.
    if (m_type == -1) {
        long type = 0;
        const HRESULT hr = GetIntProperty("type", &type);
        if (FAILED(hr)) return hr;
        m_type = type;
    }
    *out = static_cast<TChatType>(m_type - 1);
    return S_OK;
}

// Reads one text column and turns the handles that HandlesInText finds in it into a user
// collection.
HRESULT Chat::UsersNamedIn(const char* column, IUserCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        winlib::BStr text;
        const HRESULT hr = GetTextProperty(column, text);
        if (FAILED(hr)) return hr;
        return UsersFromHandles(m_cache, HandlesInText(text.View()), out);
    });
}

STDMETHODIMP Chat::get_Members(IUserCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        if (!m_members) {
            std::vector<std::string> handles;
            // With no path, or when the read-only connection fails, rows stay empty and the result
            // is an empty user collection, which is then cached like any other.
            if (!PathUtf8().empty()) {
                DbConnection connection(PathUtf8());
                DbRows rows;
                if (SUCCEEDED(connection.Connect(DbConnection::kOpenReadOnly))) {
                    const SqlValue name[] = {m_nameUtf8};
                    // The UTF-8 name is bound as ?1 rather than pasted into the SQL text.
                    connection.Run("select identity from [main].[ChatMembers] where chatname = ?1", name, &rows);
                }
                for (const DbRow& row : rows) handles.push_back(RowValue(row, 0));
            }
            const HRESULT hr = UsersFromHandles(m_cache, handles, m_members.Out());
            if (FAILED(hr)) return hr;
        }
        return m_members.CopyTo(out);
    });
}

STDMETHODIMP Chat::put_DbTable(BSTR table) {
    const HRESULT hr = PutDbTable(table);
    if (FAILED(hr)) return hr;
    return winlib::Guarded([&] {
        // Writes three debug lines: a label, the table now set, and a newline.
        seams::WriteDebugOutput(L"SET CHAT::DbTable");
        seams::WriteDebugOutput(Table());
        seams::WriteDebugOutput(L"\n");
        return S_OK;
    });
}

STDMETHODIMP Chat::put_RawId(LONG rowId) {
    // The row id changes before the name is read, and it stays changed if that read fails; on
    // success the name is reloaded from the name column of the new row.
    SetRowId(rowId);
    return winlib::Guarded([&] {
        winlib::BStr name;
        const HRESULT hr = GetStringProperty("name", name.Out());
        if (FAILED(hr)) return hr;
        SetName(std::move(name));
        return S_OK;
    });
}
