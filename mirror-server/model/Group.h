#pragma once
#include "DataObject.h"
#include "IdEncoding.h"
#include "RelvabindLib.h"
#include "RowCollectors.h"

// A contact group (table "[main].[ContactGroups]").
class Group : public DataObject<Group, IGroup> {
public:
    // A row that starts id, type and two texts, as the cache's copy of the
    // table holds it (id, type, given_displayname, members).
    void LoadGroupFromRow(const DbRow& row);

    STDMETHODIMP get_Id(LONG* out) override;
    STDMETHODIMP put_Id(LONG id) override {
        SetRowId(id_encoding::Decode(id, id_encoding::kGroupTag));
        return S_OK;
    }
    STDMETHODIMP get_Type(TGroupType* out) override { return GetEnumProperty("type", out); }
    STDMETHODIMP get_CustomGroupId(BSTR* out) override { return GetStringProperty("custom_group_id", out); }
    STDMETHODIMP get_DisplayName(BSTR* out) override { return GetStringProperty("given_displayname", out); }
    KV_NOT_IMPLEMENTED(put_DisplayName, BSTR)
    STDMETHODIMP get_Users(IUserCollection** out) override;
    STDMETHODIMP get_OnlineUsers(IUserCollection** out) override;
    STDMETHODIMP get_IsVisible(VARIANT_BOOL* out) override { return GetBoolProperty("is_bookmarked", out); }
    STDMETHODIMP get_IsExpanded(VARIANT_BOOL* out) override { return GetBoolProperty("is_bookmarked", out); }
    KV_NOT_IMPLEMENTED(AddUser, BSTR)
    KV_NOT_IMPLEMENTED(RemoveUser, BSTR)
    KV_NOT_IMPLEMENTED(Share, BSTR)
    KV_NOT_IMPLEMENTED(Accept)
    KV_NOT_IMPLEMENTED(Decline)
    STDMETHODIMP Load(SAFEARRAY* values, LONG* position) override;

private:
    // The handles in the group's members text.
    HRESULT MemberHandles(std::vector<std::string>& handles) const;

    long m_type = 0;
    winlib::BStr m_firstText;
    winlib::BStr m_secondText;
};
