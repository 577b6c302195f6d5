#pragma once
#include "DataObject.h"
#include "RelvabindLib.h"
#include "RowCollectors.h"

// One message of main.db's "[main].[Messages]".
class ChatMessage : public DataObject<ChatMessage, IChatMessage> {
public:
    ChatMessage();

    // A row of the chat-messages select: message columns 0-8 (id,
    // timestamp, author, from_dispname, body_xml, edited_timestamp, reason,
    // type, chatmsg_status), sender 9-13, conversation 14-16; the
    // participant rows become the conversation's users.
    HRESULT LoadChatMessageFromRow(const DbRow& row, const DbRows* participantRows);
    // A row of the cache's copy of the table: id, timestamp, author,
    // from_dispname, type, chatmsg_type, chatmsg_status, body_xml, chatname,
    // edited_by, edited_timestamp, convo_id.
    HRESULT LoadChatMessageFromCacheRow(const DbRow& row);

    STDMETHODIMP put_Id(LONG id) override {
        SetRowId(id);
        return S_OK;
    }
    STDMETHODIMP get_Id(LONG* out) override { return GetRowId(out); }
    STDMETHODIMP get_Timestamp(DATE* out) override { return CachedDate(m_timestamp, "timestamp", out); }
    STDMETHODIMP get_FromHandle(BSTR* out) override;
    STDMETHODIMP get_FromDisplayName(BSTR* out) override { return GetStringProperty("from_dispname", out); }
    STDMETHODIMP get_Type(TChatMessageType* out) override;
    STDMETHODIMP get_Status(TChatMessageStatus* out) override { return GetEnumProperty("chatmsg_status", out); }
    STDMETHODIMP get_LeaveReason(TChatLeaveReason* out) override { return GetEnumProperty("leavereason", out); }
    STDMETHODIMP get_Body(BSTR* out) override;
    STDMETHODIMP get_ChatName(BSTR* out) override { return GetCachedStringProperty(m_chatName, "chatname", out); }
    STDMETHODIMP get_Users(IUserCollection** out) override;
    KV_NOT_IMPLEMENTED(put_Seen, VARIANT_BOOL)
    STDMETHODIMP get_Chat(IChat** out) override;
    STDMETHODIMP get_Sender(IUser** out) override;
    STDMETHODIMP get_EditedBy(BSTR* out) override { return GetStringProperty("edited_by", out); }
    STDMETHODIMP get_EditedTimestamp(DATE* out) override {
        return CachedDate(m_editedTimestamp, "edited_timestamp", out);
    }
    KV_NOT_IMPLEMENTED(put_Body, BSTR)
    KV_NOT_IMPLEMENTED(get_Role, TChatMemberRole*)
    KV_NOT_IMPLEMENTED(get_Options, LONG*)
    KV_NOT_IMPLEMENTED(get_IsEditable, VARIANT_BOOL*)
    KV_NOT_IMPLEMENTED(get_Guid, BSTR*)
    STDMETHODIMP Load(SAFEARRAY*, LONG*) override { return S_OK; }
    STDMETHODIMP get_Conversation(IConversation** out) override;

    // What Users answers besides its empty collection.
    static constexpr HRESULT kUsersResult = 0x7FFFFFFF;

private:
    HRESULT CachedDate(DATE& cache, const char* column, DATE* out);
    void SetBodyFromXml(const std::string& bodyXmlUtf8);
    HRESULT SetConversation(long conversationId, const DbRow* row, const DbRows* participantRows);
    // The sender from user columns id, skypename, fullname, displayname
    // starting at column first.
    HRESULT SetSender(const DbRow& row, std::size_t first);

    winlib::BStr m_chatName;
    winlib::BStr m_author;
    winlib::BStr m_body;  // plain text
    long m_type = -1;
    DATE m_timestamp = -1.0;
    DATE m_editedTimestamp = -1.0;
    winlib::ComPtr<IUser> m_sender;
    winlib::ComPtr<IConversation> m_conversation;
};
