/*
 * Declares the user data object. Most getters hand a column name to DataObject's typed property
 * readers, and several members are fixed to E_NOTIMPL through KV_NOT_IMPLEMENTED. Handle, names
 * and ids carry the extra state that User.cpp maintains.
 */
#pragma once
#include <string>

#include "DataObject.h"
#include "RelvabindLib.h"
#include "RowCollectors.h"

// A contact (or the account itself, table "[main].[Accounts]").
class User : public DataObject<User, IUser> {
public:
    // Row id, skypename, fullname, displayname from row[first...].
    void LoadUserFromRow(const DbRow& row, std::size_t first);

    // get_Handle and the two name getters are defined in User.cpp because they consult the values
    // cached by LoadUserFromRow or Load.
    STDMETHODIMP get_Handle(BSTR* out) override;
    STDMETHODIMP put_Handle(BSTR handle) override;
    STDMETHODIMP get_FullName(BSTR* out) override;
    // Dates, enums, text and integers each go through the matching DataObject reader, using the
    // column name given here.
    STDMETHODIMP get_Birthday(DATE* out) override { return GetDateProperty("birthday", out); }
    STDMETHODIMP get_Sex(TUserSex* out) override { return GetEnumProperty("gender", out); }
    STDMETHODIMP get_Country(BSTR* out) override { return GetStringProperty("country", out); }
    STDMETHODIMP get_Province(BSTR* out) override { return GetStringProperty("province", out); }
    STDMETHODIMP get_City(BSTR* out) override { return GetStringProperty("city", out); }
    STDMETHODIMP get_PhoneHome(BSTR* out) override { return GetStringProperty("phone_home", out); }
    STDMETHODIMP get_PhoneOffice(BSTR* out) override { return GetStringProperty("phone_office", out); }
    STDMETHODIMP get_PhoneMobile(BSTR* out) override { return GetStringProperty("phone_mobile", out); }
    STDMETHODIMP get_Homepage(BSTR* out) override { return GetStringProperty("homepage", out); }
    STDMETHODIMP get_About(BSTR* out) override { return GetStringProperty("about", out); }
    KV_NOT_IMPLEMENTED(get_HasCallEquipment, VARIANT_BOOL*)
    STDMETHODIMP get_BuddyStatus(TBuddyStatus* out) override { return GetEnumProperty("buddystatus", out); }
    KV_NOT_IMPLEMENTED(put_BuddyStatus, TBuddyStatus)
    STDMETHODIMP get_IsAuthorized(VARIANT_BOOL* out) override;
    KV_NOT_IMPLEMENTED(put_IsAuthorized, VARIANT_BOOL)
    STDMETHODIMP get_IsBlocked(VARIANT_BOOL* out) override { return GetBoolProperty("isblocked", out); }
    KV_NOT_IMPLEMENTED(put_IsBlocked, VARIANT_BOOL)
    STDMETHODIMP get_DisplayName(BSTR* out) override;
    STDMETHODIMP get_OnlineStatus(TOnlineStatus* out) override;
    STDMETHODIMP get_LastOnline(DATE* out) override { return GetDateProperty("lastonline_timestamp", out); }
    // CountryCode reads the same country column as Country.
    STDMETHODIMP get_CountryCode(BSTR* out) override { return GetStringProperty("country", out); }
    STDMETHODIMP get_ReceivedAuthRequest(BSTR* out) override { return GetStringProperty("received_authrequest", out); }
    STDMETHODIMP get_SpeedDial(BSTR* out) override { return GetStringProperty("assigned_speeddial", out); }
    KV_NOT_IMPLEMENTED(put_SpeedDial, BSTR)
    KV_NOT_IMPLEMENTED(get_CanLeaveVoicemail, VARIANT_BOOL*)
    STDMETHODIMP get_MoodText(BSTR* out) override { return GetStringProperty("mood_text", out); }
    STDMETHODIMP get_Aliases(BSTR* out) override { return GetStringProperty("aliases", out); }
    STDMETHODIMP get_Timezone(LONG* out) override { return GetIntProperty("timezone", out); }
    KV_NOT_IMPLEMENTED(get_IsCallForwardActive, VARIANT_BOOL*)
    STDMETHODIMP get_Language(BSTR* out) override { return GetStringProperty("languages", out); }
    KV_NOT_IMPLEMENTED(get_LanguageCode, BSTR*)
    KV_NOT_IMPLEMENTED(get_IsVideoCapable, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(get_IsSkypeOutContact, VARIANT_BOOL*)
    STDMETHODIMP get_NumberOfAuthBuddies(LONG* out) override { return GetIntProperty("nrof_authed_buddies", out); }
    KV_NOT_IMPLEMENTED(put_DisplayName, BSTR)
    STDMETHODIMP get_RichMoodText(BSTR* out) override { return GetStringProperty("rich_mood_text", out); }
    KV_NOT_IMPLEMENTED(get_IsVoicemailCapable, VARIANT_BOOL*)
    STDMETHODIMP put_Id(LONG id) override {
        SetRowId(id);
        return S_OK;
    }
    STDMETHODIMP get_Id(LONG* out) override;
    // Reads the id, handle, full name, display name and one more string from a SAFEARRAY of BSTR,
    // starting at *position.
    STDMETHODIMP Load(SAFEARRAY* values, LONG* position) override;

private:
    // Every write to the handle in User.cpp goes through here, replacing both forms together.
    void SetHandle(std::wstring handle, std::string handleUtf8);
    std::wstring m_handle;
    // The UTF-8 handle is what get_Id binds in its lookup; empty means no handle is known.
    std::string m_handleUtf8;
    winlib::BStr m_fullName;
    winlib::BStr m_displayName;
    winlib::BStr m_loadedText;  // the third string of Load
    // Set by Load; get_Id trusts m_loadedId only when this is set.
    bool m_loaded = false;
    // Stays -1 until Load reads an id; get_Id ignores values of 0 or below.
    long m_loadedId = -1;
};
