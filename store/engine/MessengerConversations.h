#pragma once
#include <string>

// The messenger account's conversations as the store's start-up reads them:
// the part of the account object that LoadNardwell needs. Implementations
// report failures (a failing call, a missing object) by throwing, as the
// account object's COM errors do.
struct MessengerConversation {
    std::wstring handle;  // the conversation's identity
    std::wstring displayName;
};

class MessengerConversations {
public:
    virtual ~MessengerConversations() = default;
    virtual long Count() = 0;
    // index counts from 1 to Count().
    virtual MessengerConversation Item(long index) = 0;
};
