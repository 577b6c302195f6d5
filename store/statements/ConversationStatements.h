#pragma once
#include <map>
#include <string>
#include <vector>

#include "RowCallbacks.h"

// Conversations by identity or skype_id. UpdateConversationDisplayName
// lives with the store's start-up (ConversationDisplayNames.h).

// The type as text; `out` unchanged when there is no such conversation.
void SelectConversationType(const std::wstring& identity, std::wstring& out);
// `out` unchanged when there is no such conversation.
void SelectConversationDisplayName(const std::wstring& identity, std::wstring& out);
// "" when there is none.
void SelectConversationDisplayNameById(int conversationId, std::wstring& out);
// The display names of the conversations (empty list: all), joined by ",".
void SelectConversationNames(const std::vector<int>& ids, std::wstring& out);
// Member names of the conversation whose skype_id is `id`, given as decimal
// text; text that is not a whole number finds nothing. `out` is cleared
// first.
void SelectConversationMemberNames(const std::wstring& id, TextList& out);

// (skype_id, newest time of a message that is not deleted) of the
// conversations with these identities (none given: all of them) that have
// such messages, by skype_id; `out` is cleared first.
void SelectLastMessageTimes(const std::vector<std::wstring>& identities, IdPairList& out);

// skype_ids of the conversations whose display name or identity is one of
// the names, ordered by last activity; `out` is cleared first.
void SelectConversationIdsByNames(const std::vector<std::wstring>& names, IdList& out);

// identity -> newest non-deleted message time; cleared first, and left
// empty without a running query when the store is not open. The newest
// `walkedRows` messages are read in time order, which finds most
// conversations; the ones not among them are looked up one by one.
inline constexpr int kLastTimesWalkedRows = 5000;
void SelectLastMessageTimeByIdentity(TextTimeMap& out, int walkedRows = kLastTimesWalkedRows);

// Type and display name of a conversation, for lists that show many.
struct ConversationKind {
    int type = 0;
    std::wstring displayName;
};
using ConversationKindMap = std::map<std::wstring, ConversationKind>;

// identity -> kind for each of the identities that names a conversation,
// read with one statement; `out` is cleared first.
void SelectConversationKinds(const std::vector<std::wstring>& identities, ConversationKindMap& out);
// The same for every conversation: for thousands of identities cheaper than
// naming them all in the statement.
void SelectAllConversationKinds(ConversationKindMap& out);
