/*
 * Serves a contact group: its encoded id, its column getters, and two user lists built from the
 * handles in its members text. get_Users hands those handles to UsersFromHandles. get_OnlineUsers
 * binds them into a select over [main].[Contacts] restricted to availability 2. Load reads from an
 * array of values and LoadGroupFromRow reads from a cached row, and both fill the same row id,
 * type and two texts.
 */
#include "Group.h"

#include <vector>

#include "Guard.h"
#include "RowValues.h"
#include "SafeArrayReader.h"
#include "Utf8SqlText.h"
#include "UserCollections.h"
#include "Utf8ToBstr.h"

namespace {

std::string OnlineContactsStatement(std::size_t handles) {
    std::string statement =
        "select id, skypename, fullname, displayname, isauthorized from [main].[Contacts] where skypename in (";
    // There is one placeholder per handle, so three handles give "in (?, ?, ?)". get_OnlineUsers
    // never calls this with zero handles.
    for (std::size_t i = 0; i < handles; ++i) statement += i == 0 ? "?" : ", ?";
    statement += ") and availability = 2";
    return statement;
}

}  // namespace

void Group::LoadGroupFromRow(const DbRow& row) {
    SetRowId(static_cast<long>(LeadingInteger(RowValue(row, 0))));
    m_type = static_cast<long>(LeadingInteger(RowValue(row, 1)));
    m_firstText = Utf8ToBstr(RowValue(row, 2));
    m_secondText = Utf8ToBstr(RowValue(row, 3));
}

// The id is encoded as row * 32 + 10, so row 3 answers 106 and row -1 answers -22.
STDMETHODIMP Group::get_Id(LONG* out) {
    if (!out) return E_INVALIDARG;
    *out = id_encoding::Encode(RowId(), id_encoding::kGroupTag);
    return S_OK;
}

HRESULT Group::MemberHandles(std::vector<std::string>& handles) const {
    winlib::BStr members;
    const HRESULT hr = GetTextProperty("members", members);
    if (FAILED(hr)) return hr;
    handles = HandlesInText(members.View());
    return S_OK;
}

STDMETHODIMP Group::get_Users(IUserCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        std::vector<std::string> handles;
        const HRESULT hr = MemberHandles(handles);
        if (FAILED(hr)) return hr;
        return UsersFromHandles(m_cache, handles, out);
    });
}

// Each member handle is bound as a parameter: the members text comes from
// the messenger and never becomes part of the SQL text.
STDMETHODIMP Group::get_OnlineUsers(IUserCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        std::vector<std::string> handles;
        const HRESULT hr = MemberHandles(handles);
        if (FAILED(hr)) return hr;
        // No members means no query runs, and the caller gets an empty collection rather than an
        // empty in-list.
        if (handles.empty()) return NewEmptyUserCollection(out);
        const std::vector<SqlValue> values(handles.begin(), handles.end());
        return SelectUsersBound(OnlineContactsStatement(values.size()), values, Path(), m_cache, out);
    });
}

STDMETHODIMP Group::Load(SAFEARRAY* values, LONG* position) {
    return winlib::Guarded([&] {
        SafeArrayReader reader(values, position);
        if (!reader.Valid()) return E_INVALIDARG;
        long id = RowId();
        reader.ReadInteger(id);
        SetRowId(id);
        reader.ReadInteger(m_type);
        reader.ReadString(m_firstText);
        reader.ReadString(m_secondText);
        // The fifth value is passed over. From six values the position ends at 5, which is where
        // the next reader starts.
        reader.Skip();
        if (position) *position = reader.Position();
        return S_OK;
    });
}
