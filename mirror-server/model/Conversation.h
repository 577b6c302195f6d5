#pragma once
#include "DataObject.h"
#include "RelvabindLib.h"
#include "RowCollectors.h"

// A conversation of the messenger (table "[main].[Conversations]").
class Conversation : public DataObject<Conversation, IConversation> {
public:
    // Row id, displayname, identity from row[first...]; with participant
    // rows (id, skypename, fullname, displayname, ...) and no participants
    // yet, those become its users.
    HRESULT LoadConversationFromRow(const DbRow& row, std::size_t first, const DbRows* participantRows);
    // A row of the cache's copy of the table: id, type, identity,
    // displayname.
    void LoadConversationFromCacheRow(const DbRow& row);

    STDMETHODIMP put_Id(LONG id) override {
        SetRowId(id);
        return S_OK;
    }
    STDMETHODIMP get_Id(LONG* out) override { return GetRowId(out); }
    STDMETHODIMP Load(SAFEARRAY*, LONG*) override { return S_OK; }
    STDMETHODIMP get_Type(TConversationType* out) override { return GetEnumProperty("type", out); }
    STDMETHODIMP get_DisplayName(BSTR* out) override;
    STDMETHODIMP get_Users(IUserCollection** out) override;
    STDMETHODIMP get_Handle(BSTR* out) override;

private:
    winlib::ComPtr<IUserCollection> m_users;
    winlib::BStr m_displayName;
    winlib::BStr m_handle;
};
