/*
 * Chat exposes one row of the chats table as an IChat COM object built on DataObject. Most getters
 * read a named column of that row when called, through the base class's typed property readers,
 * and each KV_NOT_IMPLEMENTED member answers E_NOTIMPL. The name and type come either from a row
 * handed to LoadChatFromRow or, as the tests show, from put_RawId reading the row. Messages and
 * Members look things up by the name. Posters and ActiveMembers turn a column of blank-separated
 * handles into users.
 */
#pragma once
#include <string>

#include "DataObject.h"
#include "RelvabindLib.h"
#include "RowCollectors.h"

// A chat of the messenger, known by its name.
class Chat : public DataObject<Chat, IChat> {
public:
    // Row id, name, type from row[first...]; with participant rows and no
    // members yet, those become its members.
    HRESULT LoadChatFromRow(const DbRow& row, std::size_t first, const DbRows* participantRows);

    // As the tests show, a row id set through put_RawId fills the name, and a row that does not
    // exist gives an empty text.
    STDMETHODIMP get_Name(BSTR* out) override;
    // The messages of the chat whose name ends with this one's. Even with no name loaded, this
    // answers S_OK with an empty collection rather than leaving *out untouched.
    STDMETHODIMP get_Messages(IChatMessageCollection** out) override;
    STDMETHODIMP get_Timestamp(DATE* out) override { return GetDateProperty("timestamp", out); }
    // Each KV_NOT_IMPLEMENTED member answers E_NOTIMPL both through the vtable and through
    // IDispatch, as the member sweep in the tests checks.
    KV_NOT_IMPLEMENTED(get_Adder, IUser**)
    STDMETHODIMP get_Status(TChatStatus* out) override;
    // Empty text or NULL in the column gives an empty collection, and so does a chat whose cache
    // is null.
    STDMETHODIMP get_Posters(IUserCollection** out) override { return UsersNamedIn("posters", out); }
    // Built on the first call and kept in m_members, so later calls hand out the same collection.
    STDMETHODIMP get_Members(IUserCollection** out) override;
    STDMETHODIMP get_Topic(BSTR* out) override { return GetStringProperty("topic", out); }
    KV_NOT_IMPLEMENTED(put_Topic, BSTR)
    STDMETHODIMP get_ActiveMembers(IUserCollection** out) override { return UsersNamedIn("activemembers", out); }
    STDMETHODIMP get_FriendlyName(BSTR* out) override { return GetStringProperty("friendlyname", out); }
    KV_NOT_IMPLEMENTED(OpenWindow)
    KV_NOT_IMPLEMENTED(SendMessage, BSTR, IChatMessage**)
    KV_NOT_IMPLEMENTED(Leave)
    KV_NOT_IMPLEMENTED(AddMembers, IUserCollection*)
    KV_NOT_IMPLEMENTED(get_RecentMessages, IChatMessageCollection**)
    STDMETHODIMP get_Bookmarked(VARIANT_BOOL* out) override { return GetBoolProperty("is_bookmarked", out); }
    KV_NOT_IMPLEMENTED(Bookmark)
    KV_NOT_IMPLEMENTED(Unbookmark)
    STDMETHODIMP get_TopicXML(BSTR* out) override { return GetStringProperty("topic_xml", out); }
    KV_NOT_IMPLEMENTED(put_TopicXML, BSTR)
    KV_NOT_IMPLEMENTED(get_MemberObjects, IChatMemberCollection**)
    KV_NOT_IMPLEMENTED(get_Blob, BSTR*)
    STDMETHODIMP get_Options(LONG* out) override { return GetIntProperty("options", out); }
    KV_NOT_IMPLEMENTED(put_Options, LONG)
    STDMETHODIMP get_PasswordHint(BSTR* out) override { return GetStringProperty("passwordhint", out); }
    KV_NOT_IMPLEMENTED(SetPassword, BSTR, BSTR)
    STDMETHODIMP get_GuideLines(BSTR* out) override { return GetStringProperty("guidelines", out); }
    KV_NOT_IMPLEMENTED(put_GuideLines, BSTR)
    STDMETHODIMP get_Description(BSTR* out) override { return GetStringProperty("description", out); }
    KV_NOT_IMPLEMENTED(put_Description, BSTR)
    STDMETHODIMP get_DialogPartner(BSTR* out) override { return GetStringProperty("dialog_partner", out); }
    STDMETHODIMP get_ActivityTimestamp(DATE* out) override { return GetDateProperty("activity_timestamp", out); }
    KV_NOT_IMPLEMENTED(get_MyRole, TChatMemberRole*)
    KV_NOT_IMPLEMENTED(get_Applicants, IUserCollection**)
    KV_NOT_IMPLEMENTED(Join)
    KV_NOT_IMPLEMENTED(Kick, BSTR)
    KV_NOT_IMPLEMENTED(KickBan, BSTR)
    KV_NOT_IMPLEMENTED(Disband)
    KV_NOT_IMPLEMENTED(EnterPassword, BSTR)
    KV_NOT_IMPLEMENTED(ClearRecentMessages)
    KV_NOT_IMPLEMENTED(AcceptAdd)
    KV_NOT_IMPLEMENTED(put_AlertString, BSTR)
    STDMETHODIMP get_Type(TChatType* out) override;
    STDMETHODIMP get_MyStatus(TChatMyStatus* out) override { return GetEnumProperty("mystatus", out); }
    STDMETHODIMP get_Id(LONG* out) override { return GetRowId(out); }
    // Only sets the row id; unlike put_RawId it does not read the chat's name.
    STDMETHODIMP put_Id(LONG id) override {
        SetRowId(id);
        return S_OK;
    }
    // The tests show it writes the table to the debug output, and refuses a table text with an
    // appended statement with E_INVALIDARG, writing no trace for it.
    STDMETHODIMP put_DbTable(BSTR table) override;
    STDMETHODIMP Load(SAFEARRAY*, LONG*) override { return S_OK; }
    STDMETHODIMP put_RawId(LONG rowId) override;

private:
    void SetName(winlib::BStr name);
    // The contacts named, separated by blanks, in a column of the chat's row.
    HRESULT UsersNamedIn(const char* column, IUserCollection** out);

    // The BSTR form answers Name; the UTF-8 form is what names in main.db are compared against.
    winlib::BStr m_name;
    std::string m_nameUtf8;
    long m_type = -1;
    // Filled by the first get_Members and reused afterwards.
    winlib::ComPtr<IUserCollection> m_members;
};
