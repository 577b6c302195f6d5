#pragma once
#include <string>

class MessengerConversations;

// Stores the messenger's display name of the conversation with `identity`.
// Returns RunQuery's code.
int UpdateConversationDisplayName(const std::wstring& identity, const std::wstring& displayName);

// Updates every stored conversation whose display name differs (exactly)
// from the messenger's; a missing account changes nothing.
void RefreshConversationDisplayNames(MessengerConversations* account);
