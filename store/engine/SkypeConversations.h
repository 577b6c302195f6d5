#pragma once
#include "ComPtr.h"
#include "MessengerConversations.h"
#include "RelvabindLib.h"

// The account object's conversations, read through its automation
// interface: Conversations, then Count and Item, then each one's Handle and
// DisplayName. Any failing call, and any missing object, throws _com_error
// (E_POINTER for a missing one).
class SkypeConversations : public MessengerConversations {
public:
    // Takes over the caller's reference on `account` (may be null, when
    // every call throws E_POINTER).
    explicit SkypeConversations(ISkype* account);

    long Count() override;
    MessengerConversation Item(long index) override;

private:
    IConversationCollection& Collection();

    winlib::ComPtr<ISkype> m_account;
    winlib::ComPtr<IConversationCollection> m_conversations;
};
