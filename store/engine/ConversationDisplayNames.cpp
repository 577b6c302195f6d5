/*
 * Keeps the Conversations table's display names in step with the messenger's account: the stored
 * names are read into a map keyed by identity, then each conversation of the account is compared
 * and only those that differ are written back, one update each.
 */
#include "ConversationDisplayNames.h"

#include "MessengerConversations.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SqlText.h"

int UpdateConversationDisplayName(const std::wstring& identity, const std::wstring& displayName) {
    return RunQuery(L"update Conversations set displayname=" + QuoteSqlText(displayName) +
                        L" where identity=" + QuoteSqlText(identity),
                    nullptr, nullptr);
}

void RefreshConversationDisplayNames(MessengerConversations* account) {
    // Without an account there is nothing to compare the stored names with.
    if (!account) return;
    NameMap stored;
    RunQuery(L"select identity, displayname from Conversations", RowToNameMap, &stored);
    const long count = account->Count();
    for (long index = 1; index <= count; ++index) {
        const MessengerConversation conversation = account->Item(index);
        const auto found = stored.find(conversation.handle);
        // A conversation with no stored row compares as an empty name; an update for such an
        // identity matches no row, and update adds none.
        const std::wstring storedName = found == stored.end() ? std::wstring() : found->second;
        if (storedName != conversation.displayName)
            UpdateConversationDisplayName(conversation.handle, conversation.displayName);
    }
}
