#pragma once
#include <string>
#include <vector>

// One batch of the all-time import: the messenger's main.db and the
// conversations (the messenger's Conversations.id, the history's conv_id)
// whose messages it brings in.
struct ImportBatch {
    std::wstring mainDbPath;
    std::vector<int> conversationIds;
};

// The script of one batch: attaches main.db as skypedb, replaces inside one
// transaction exactly the history rows whose messages the batch brings back
// (soft-deleted ones included, so they return), and detaches. A message
// comes back when its body is neither NULL nor empty and the history of its
// conversation is not switched off (UsersAllowHistory names the
// conversation's identity in main.db), whoever wrote it: an
// author without a contact row gets a history user of its own first
// (UnlistedAuthorsSql.h). Rows the messenger no longer holds are left alone.
std::wstring MakeImportScript(const ImportBatch& batch);

// 1 for a batch without conversations (nothing runs); else what
// ExecuteScript answers for the batch's script (0 when it ran).
int ImportConversationsFromMainDb(const ImportBatch& batch);
