/*
 * Implements a contact backed by one database row. Values come from a selected result row, from
 * Load's SAFEARRAY, or from per-property reads on the object's file and table. get_Id resolves the
 * id from a loaded id, then the stored row id, then a lookup by handle.
 */
#include "User.h"

#include "DbConnection.h"
#include "Guard.h"
#include "RowValues.h"
#include "SafeArrayReader.h"
#include "ServerTables.h"
#include "Utf8SqlText.h"
#include "Utf8Text.h"
#include "Utf8ToBstr.h"

namespace {

// The account's status column as an online status: 7 is online, 0 to 6 are
// one above the TOnlineStatus value.
TOnlineStatus OnlineStatusFromAccountStatus(std::int64_t status) {
    // For example, status 7 gives olsOnline and status 3 gives the enum value 2; anything outside
    // 0 to 7 counts as offline.
    if (status == 7) return olsOnline;
    if (status >= 0 && status <= 6) return static_cast<TOnlineStatus>(status - 1);
    return olsOffline;
}

}  // namespace

void User::SetHandle(std::wstring handle, std::string handleUtf8) {
    m_handle = std::move(handle);
    m_handleUtf8 = std::move(handleUtf8);
}

void User::LoadUserFromRow(const DbRow& row, std::size_t first) {
    const auto value = [&](std::size_t i) -> const std::string& { return RowValue(row, first + i); };
    // A missing column reads as empty text, so a short row still loads, leaving the names empty.
    SetRowId(static_cast<long>(LeadingInteger(value(0))));
    SetHandle(DecodeUtf8(value(1)), value(1));
    m_fullName = Utf8ToBstr(value(2));
    m_displayName = Utf8ToBstr(value(3));
}

STDMETHODIMP User::get_Handle(BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        // The handle is read from the database only while none is cached; the first successful
        // read is kept for later calls.
        if (m_handle.empty()) {
            winlib::BStr read;
            const HRESULT hr = GetStringProperty("skypename", read.Out());
            if (FAILED(hr)) return hr;
            SetHandle(read.Str(), EncodeUtf8(read.View()));
        }
        return winlib::BStr(m_handle).CopyTo(out);
    });
}

STDMETHODIMP User::put_Handle(BSTR handle) {
    return winlib::Guarded([&] {
        // The incoming BSTR is copied first, and both handle forms are replaced together.
        const winlib::BStr copy = winlib::BStr::CopyOf(handle);
        SetHandle(copy.Str(), EncodeUtf8(copy.View()));
        return S_OK;
    });
}

STDMETHODIMP User::get_FullName(BSTR* out) { return GetCachedStringProperty(m_fullName, "fullname", out); }

STDMETHODIMP User::get_DisplayName(BSTR* out) { return GetCachedStringProperty(m_displayName, "displayname", out); }

STDMETHODIMP User::get_IsAuthorized(VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    // The account itself is nobody's contact.
    if (Table() == server_tables::kAccounts) {
        *out = VARIANT_FALSE;
        return S_OK;
    }
    return GetBoolProperty("isauthorized", out);
}

STDMETHODIMP User::get_OnlineStatus(TOnlineStatus* out) {
    if (!out) return E_POINTER;
    *out = olsOffline;
    return winlib::Guarded([&] {
        // With no file the status stays offline and the call still succeeds.
        if (PathUtf8().empty()) return S_OK;
        DbConnection connection(PathUtf8());
        DbRows rows;
        connection.Select({"status", "availability"}, {"[main].[Accounts]"}, {}, rows, true);
        // Only a single account row counts; zero rows or several rows leave the status offline.
        if (rows.size() == 1 && !rows.front().empty())
            *out = OnlineStatusFromAccountStatus(LeadingInteger(rows.front().front()));
        return S_OK;
    });
}

STDMETHODIMP User::get_Id(LONG* out) {
    if (!out) return E_INVALIDARG;
    // A loaded id of 0, or the initial -1, does not count, so such a user falls through to the
    // other sources.
    if (m_loaded && m_loadedId > 0) {
        *out = m_loadedId;
        return S_OK;
    }
    // A user made from a row id alone has no handle to look up; its row id
    // is the answer, and a lookup by the empty handle would lose it.
    if (m_handleUtf8.empty() && RowId() >= 0) {
        *out = RowId();
        return S_OK;
    }
    *out = 0;
    return winlib::Guarded([&] {
        long id = 0;
        if (!PathUtf8().empty() && !Table().empty()) {
            DbConnection connection(PathUtf8());
            DbRows rows;
            if (SUCCEEDED(connection.Connect(DbConnection::kOpenReadOnly))) {
                // The table name goes into the SQL text, while the handle is bound as ?1.
                const std::string statement = "select id from " + EncodeUtf8(Table()) + " where skypename = ?1";
                const SqlValue handle[] = {m_handleUtf8};
                connection.Run(statement, handle, &rows);
            }
            if (!rows.empty() && !rows.front().empty()) id = static_cast<long>(LeadingInteger(rows.front().front()));
        }
        // A handle with no matching row stores row id 0 and answers 0; later calls look up again
        // because the handle is still set.
        SetRowId(id);
        *out = id;
        return S_OK;
    });
}

STDMETHODIMP User::Load(SAFEARRAY* values, LONG* position) {
    return winlib::Guarded([&] {
        SafeArrayReader reader(values, position);
        if (!reader.Valid()) return E_INVALIDARG;
        // A value missing from the array keeps what the user had, since id, handle and names are
        // read over their current values.
        long id = m_loadedId;
        reader.ReadInteger(id);
        m_loadedId = id;
        SetRowId(id);
        winlib::BStr handle(m_handle);
        reader.ReadString(handle);
        SetHandle(handle.Str(), EncodeUtf8(handle.View()));
        reader.ReadString(m_fullName);
        reader.ReadString(m_displayName);
        reader.ReadString(m_loadedText);
        // The user counts as loaded even when the array held no values past the start.
        m_loaded = true;
        // For a five-element array 0..4 starting at 0, all five values are read and the position
        // written back is 5.
        if (position) *position = reader.Position();
        return S_OK;
    });
}
