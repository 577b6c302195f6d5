/*
 * ChatMessage is the IChatMessage object for one row of the messages table. It can be filled up
 * front from a row of the joined chat-messages select, or from a row of the cache's copy of the
 * table. In the joined case, sender and conversation become User and Conversation objects that
 * share the message's path and cache. Anything not filled is read from the row when asked; the
 * author, body, type and both dates are kept after the first read. Those fields count as unread
 * while they hold their sentinel: -1, -1.0 or an empty BSTR.
 */
#include "ChatMessage.h"

#include "BodyXmlToText.h"
#include "Conversation.h"
#include "DbConnection.h"
#include "Guard.h"
#include "OleDate.h"
#include "RowValues.h"
#include "ServerTables.h"
#include "Utf8SqlText.h"
#include "User.h"
#include "UserCollections.h"
#include "Utf8Text.h"
#include "Utf8ToBstr.h"

namespace {

// Takes the leading integer of the text as Unix seconds and converts it to an OLE DATE.
DATE DateOf(const std::string& unixTime) { return UnixTimeToDate(static_cast<long>(LeadingInteger(unixTime))); }

}  // namespace

ChatMessage::ChatMessage() { SetTable(server_tables::kMessages); }

// Bodies are stored as UTF-8 XML markup; m_body keeps only the plain text BodyXmlToText makes of
// it.
void ChatMessage::SetBodyFromXml(const std::string& bodyXmlUtf8) {
    // The one conversion of stored bodies to text, whichever way the
    // message was made.
    m_body = winlib::BStr(BodyXmlToText(DecodeUtf8(bodyXmlUtf8)));
}

// With a row, the conversation loads its columns from 14 on, and the participant rows become its
// users. Without one, as from the cache, only conversationId is set, and the conversation reads
// the rest later.
HRESULT ChatMessage::SetConversation(long conversationId, const DbRow* row, const DbRows* participantRows) {
    winlib::ObjectPtr<Conversation> conversation;
    HRESULT hr = winlib::CreateObject<Conversation>(conversation);
    if (FAILED(hr)) return hr;
    // The conversation gets the message's path and cache so its own lookups go to the same
    // database.
    conversation->SetPath(Path());
    conversation->SetCache(m_cache);
    conversation->SetTable(server_tables::kConversations);
    conversation->SetRowId(conversationId);
    if (row) {
        hr = conversation->LoadConversationFromRow(*row, 14, participantRows);
        if (FAILED(hr)) return hr;
    }
    m_conversation = conversation;
    return S_OK;
}

// The four user columns start at first: 9 in the joined select, 0 in get_Sender's own query.
HRESULT ChatMessage::SetSender(const DbRow& row, std::size_t first) {
    winlib::ObjectPtr<User> sender;
    const HRESULT hr = winlib::CreateObject<User>(sender);
    if (FAILED(hr)) return hr;
    sender->SetPath(Path());
    sender->SetCache(m_cache);
    sender->SetTable(server_tables::kContacts);
    sender->LoadUserFromRow(row, first);
    m_sender = sender;
    return S_OK;
}

HRESULT ChatMessage::LoadChatMessageFromRow(const DbRow& row, const DbRows* participantRows) {
    return winlib::Guarded([&] {
        // Column 0 is the message id; the other loaded columns follow the select's order given in
        // the header.
        SetRowId(static_cast<long>(LeadingInteger(RowValue(row, 0))));
        m_timestamp = DateOf(RowValue(row, 1));
        m_author = Utf8ToBstr(RowValue(row, 2));
        SetBodyFromXml(RowValue(row, 4));
        m_editedTimestamp = DateOf(RowValue(row, 5));
        // The select has no chatmsg_type: Type reads it when asked.
        if (!RowValue(row, 9).empty()) {
            // An empty column 9 means the left join found no contact with the author's handle. No
            // sender is set then, and get_Sender tries its own lookup later.
            const HRESULT hr = SetSender(row, 9);
            if (FAILED(hr)) return hr;
        }
        // The id passed is 0 because the conversation loads its columns from the row itself. An
        // empty column 14 leaves m_conversation null.
        if (!RowValue(row, 14).empty()) return SetConversation(0, &row, participantRows);
        return S_OK;
    });
}

HRESULT ChatMessage::LoadChatMessageFromCacheRow(const DbRow& row) {
    return winlib::Guarded([&] {
        SetRowId(static_cast<long>(LeadingInteger(RowValue(row, 0))));
        m_timestamp = DateOf(RowValue(row, 1));
        m_author = Utf8ToBstr(RowValue(row, 2));
        // Column 5 holds chatmsg_type, offset by one as in get_Type, so "3" gives 4.
        m_type = static_cast<long>(LeadingInteger(RowValue(row, 5))) + 1;
        SetBodyFromXml(RowValue(row, 7));
        m_chatName = Utf8ToBstr(RowValue(row, 8));
        m_editedTimestamp = DateOf(RowValue(row, 10));
        const std::string& conversationId = RowValue(row, 11);
        // An empty convo_id leaves the message without a conversation.
        if (!conversationId.empty()) return SetConversation(static_cast<long>(LeadingInteger(conversationId)), nullptr, nullptr);
        return S_OK;
    });
}

// -1.0 marks a date not yet read. A date that really reads as -1.0 is therefore read again on
// every call.
HRESULT ChatMessage::CachedDate(DATE& cache, const char* column, DATE* out) {
    if (!out) return E_POINTER;
    // The cache is written only after a successful read, so a failed read leaves it unread for the
    // next call.
    if (cache == -1.0) {
        DATE read = 0;
        const HRESULT hr = GetDateProperty(column, &read);
        if (FAILED(hr)) return hr;
        cache = read;
    }
    *out = cache;
    return S_OK;
}

STDMETHODIMP ChatMessage::get_FromHandle(BSTR* out) { return GetCachedStringProperty(m_author, "author", out); }

STDMETHODIMP ChatMessage::get_Type(TChatMessageType* out) {
    if (!out) return E_POINTER;
    // -1 marks a type not yet read. The stored chatmsg_type is shifted by one, so a stored 3
    // answers 4, and a row with no value (read as 0) answers 1.
    if (m_type == -1) {
        long type = 0;
        const HRESULT hr = GetIntProperty("chatmsg_type", &type);
        if (FAILED(hr)) return hr;
        m_type = type + 1;
    }
    *out = static_cast<TChatMessageType>(m_type);
    return S_OK;
}

STDMETHODIMP ChatMessage::get_Body(BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        // An empty cached body counts as unread, so a message whose body really is empty reads
        // body_xml on every call.
        if (m_body.Empty()) {
            winlib::BStr xml;
            const HRESULT hr = GetTextProperty("body_xml", xml);
            if (FAILED(hr)) return hr;
            m_body = winlib::BStr(BodyXmlToText(xml.View()));
        }
        return m_body.CopyTo(out);
    });
}

// Always an empty collection; on success the result is kUsersResult rather than S_OK.
STDMETHODIMP ChatMessage::get_Users(IUserCollection** out) {
    if (!out) return E_POINTER;
    const HRESULT hr = NewEmptyUserCollection(out);
    return FAILED(hr) ? hr : kUsersResult;
}

// Answers S_OK with a null chat whenever out is not null.
STDMETHODIMP ChatMessage::get_Chat(IChat** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_OK;
}

STDMETHODIMP ChatMessage::get_Sender(IUser** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        // The sender is looked up only once it is known; after a success it is kept and the same
        // object is handed out again.
        if (!m_sender) {
            if (m_author.Empty()) {
                // Fills the cached author too, so FromHandle later needs no read.
                const HRESULT hr = GetTextProperty("author", m_author);
                if (FAILED(hr)) return hr;
            }
            DbRows rows;
            // With no path, or a database that cannot be opened read-only, rows stays empty and
            // the call ends in E_FAIL.
            if (!PathUtf8().empty()) {
                DbConnection connection(PathUtf8());
                if (SUCCEEDED(connection.Connect(DbConnection::kOpenReadOnly))) {
                    // The handle is bound as parameter ?1, so a quote in it, as in o'hara, is
                    // passed as data and needs no escaping.
                    const SqlValue author[] = {EncodeUtf8(m_author.View())};
                    connection.Run("select id, skypename, fullname, displayname from [main].[Contacts] "
                                   "where skypename = ?1",
                                   author, &rows);
                }
            }
            // No matching contact, as for the account's own message, gives E_FAIL and keeps no
            // sender, so the next call queries again.
            if (rows.empty()) return E_FAIL;
            const HRESULT hr = SetSender(rows.front(), 0);
            if (FAILED(hr)) return hr;
        }
        return m_sender.CopyTo(out);
    });
}

STDMETHODIMP ChatMessage::get_Conversation(IConversation** out) {
    if (!out) return E_POINTER;
    // With no conversation loaded, the tests show this answers S_OK and sets a null pointer.
    return m_conversation.CopyTo(out);
}
