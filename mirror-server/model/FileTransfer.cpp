/*
 * Translates a transfer's identifier text to and from its row id, and opens the conversation the
 * transfer belongs to. put_Id and put_RawId each set both the kept text and the row, so whichever
 * was called last wins. get_Conversation builds a Conversation that uses the same path and cache.
 */
#include "FileTransfer.h"

#include <cwchar>
#include <string>

#include "Conversation.h"
#include "Guard.h"
#include "ServerTables.h"

STDMETHODIMP FileTransfer::get_Id(BSTR* out) {
    if (!out) return E_INVALIDARG;
    return m_id.CopyTo(out);
}

STDMETHODIMP FileTransfer::put_Id(BSTR id) {
    return winlib::Guarded([&] {
        m_id = winlib::BStr::CopyOf(id);
        // A null or non-numeric text parses as 0, which decodes to row (0 - 6) >> 5 = -1. The
        // caller's text is still kept exactly as given.
        const long number = m_id.Get() ? std::wcstol(m_id.Get(), nullptr, 10) : 0;
        SetRowId(id_encoding::Decode(number, id_encoding::kFileTransferTag));
        return S_OK;
    });
}

STDMETHODIMP FileTransfer::put_RawId(LONG rowId) {
    // The row is set outside the guard, so it holds even if building the text fails. Row 7 becomes
    // 7 * 32 + 6, the text "230".
    SetRowId(rowId);
    return winlib::Guarded([&] {
        m_id = winlib::BStr(std::to_wstring(id_encoding::Encode(rowId, id_encoding::kFileTransferTag)));
        return S_OK;
    });
}

// The conversation the transfer was offered in: its row in the
// conversations' table, named by the transfer's convo_id.
STDMETHODIMP FileTransfer::get_Conversation(IConversation** out) {
    // This method answers E_POINTER for a null pointer, where get_Id answers E_INVALIDARG, and
    // *out is cleared before the guarded work starts.
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        long conversationId = 0;
        HRESULT hr = GetIntProperty("convo_id", &conversationId);
        if (FAILED(hr)) return hr;
        winlib::ObjectPtr<Conversation> conversation;
        hr = winlib::CreateObject<Conversation>(conversation);
        if (FAILED(hr)) return hr;
        conversation->SetPath(Path());
        conversation->SetCache(m_cache);
        conversation->SetTable(server_tables::kConversations);
        conversation->SetRowId(conversationId);
        return conversation->QueryInterface(__uuidof(IConversation), reinterpret_cast<void**>(out));
    });
}
