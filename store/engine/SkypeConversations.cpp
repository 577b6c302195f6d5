/*
 * Wraps an account's automation object as a MessengerConversations. The conversation collection is
 * fetched once on first use and kept. Count and Item read from it, and Item copies each
 * conversation's handle and display name.
 */
#include "SkypeConversations.h"

#include "BStr.h"
#include "ComErrors.h"

// Attach takes the caller's reference without adding one of its own.
SkypeConversations::SkypeConversations(ISkype* account) { m_account.Attach(account); }

IConversationCollection& SkypeConversations::Collection() {
    // The collection is fetched only on the first call; a failure throws and leaves it unset, so
    // the next call tries again.
    if (!m_conversations) {
        CheckCom(RequireCom(m_account.Get())->get_Conversations(m_conversations.Out()));
        RequireCom(m_conversations.Get());
    }
    return *m_conversations.Get();
}

long SkypeConversations::Count() {
    long count = 0;
    CheckCom(Collection().get_Count(&count));
    return count;
}

MessengerConversation SkypeConversations::Item(long index) {
    winlib::ComPtr<IConversation> conversation;
    CheckCom(Collection().get_Item(index, conversation.Out()));
    RequireCom(conversation.Get());
    winlib::BStr handle;
    winlib::BStr displayName;
    CheckCom(conversation->get_Handle(handle.Out()));
    CheckCom(conversation->get_DisplayName(displayName.Out()));
    return {handle.Str(), displayName.Str()};
}
