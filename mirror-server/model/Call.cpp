/*
 * Implements the call object's own parts: the encoded id, the stored status mapped to TCallStatus,
 * loading a row id from a SAFEARRAY, and the users and conversation reached through the call's
 * conversation id. ConversationId serves both a call row and a call member's row, going through
 * the calls table for a member's row. get_Users and get_Conversation build their results from that
 * id.
 */
#include "Call.h"

#include <limits>

#include "CDBCache2.h"
#include "Conversation.h"
#include "DbConnection.h"
#include "Guard.h"
#include "LiveCaches.h"
#include "Participants.h"
#include "SafeArrayReader.h"
#include "ServerTables.h"
#include "Utf8SqlText.h"
#include "UserCollections.h"

// 0 and 13 have fixed answers, and every other code becomes the next enumerator value: a stored 6
// yields 7, which the tests expect to be clsFinished.
TCallStatus Call::StatusFromStored(long stored) {
    if (stored == 0) return clsUnplaced;
    if (stored == 13) return clsCancelled;
    return static_cast<TCallStatus>(stored + 1);
}

STDMETHODIMP Call::get_Id(LONG* out) {
    if (!out) return E_INVALIDARG;
    *out = id_encoding::Encode(RowId(), id_encoding::kCallTag);
    return S_OK;
}

STDMETHODIMP Call::get_Status(TCallStatus* out) {
    if (!out) return E_POINTER;
    long stored = 0;
    // The mapped status is written even when the read fails, with stored left at 0 and the answer
    // clsUnplaced, and the read's own result is returned.
    const HRESULT hr = GetIntProperty("status", &stored);
    *out = StatusFromStored(stored);
    return hr;
}

STDMETHODIMP Call::Load(SAFEARRAY* values, LONG* position) {
    return winlib::Guarded([&] {
        SafeArrayReader reader(values, position);
        if (!reader.Valid()) return E_INVALIDARG;
        // Starts from the last loaded id, which is what id keeps if ReadInteger does not change
        // it.
        long id = m_loadedId;
        reader.ReadInteger(id);
        m_loadedId = id;
        SetRowId(id);
        m_loaded = true;
        // Tells the caller how far the reader got; reading one value from position 0 leaves it at
        // 1.
        if (position) *position = reader.Position();
        return S_OK;
    });
}

long Call::ConversationId() const {
    long conversation = 0;
    if (Table() == server_tables::kCalls) {
        GetIntProperty("conv_dbid", &conversation);
    } else {
        // A member row names its call; the call row names the conversation.
        long call = 0;
        GetIntProperty("call_db_id", &call);
        // With no call id or no database path the lookup is skipped and the result is -1.
        if (call > 0 && !PathUtf8().empty()) {
            DbConnection connection(PathUtf8());
            connection.GetLong({"conv_dbid"}, {"[main].[Calls]"}, {"id=" + SqlNumber(call)}, 0,
                               std::numeric_limits<long>::max(), &conversation);
        }
    }
    // Zero and negative ids both mean unknown and become -1.
    return conversation > 0 ? conversation : -1;
}

STDMETHODIMP Call::get_Users(IUserCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        const long conversation = ConversationId();
        // S_FALSE marks that no collection was filled: no conversation, no participant selection,
        // or a fill that itself answered S_FALSE. Each of these ends in an empty collection.
        HRESULT hr = S_FALSE;
        if (conversation > 0) {
            UseLiveCache(m_cache, [&](CDBCache2& cache) {
                ColumnValues contacts;
                if (SelectParticipantContactIds(cache, winlib::Variant(conversation), contacts))
                    hr = FillUsersFromResult(server_tables::kContacts, &cache, contacts, out);
            });
        }
        return hr == S_FALSE ? NewEmptyUserCollection(out) : hr;
    });
}

STDMETHODIMP Call::get_Conversation(IConversation** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        winlib::ObjectPtr<Conversation> conversation;
        const HRESULT hr = winlib::CreateObject<Conversation>(conversation);
        if (FAILED(hr)) return hr;
        conversation->SetPath(Path());
        conversation->SetCache(m_cache);
        conversation->SetTable(server_tables::kConversations);
        // May be -1, in which case a conversation object is still returned, only with an unknown
        // row.
        conversation->SetRowId(ConversationId());
        return conversation->QueryInterface(__uuidof(IConversation), reinterpret_cast<void**>(out));
    });
}
