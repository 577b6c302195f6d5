#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "RelvabindLib.h"

class CDBCache2;

// The account object's collections of main.db rows: one select with
// connect-and-close, one data object per row (given the account's main.db
// path, its cache and the table), handed out through QueryInterface. A
// query that finds nothing gives an empty collection; one that fails fails
// the call, described in the thread's error object.
struct RowSelect {
    std::vector<std::string> columns;
    std::vector<std::string> tables;
    std::vector<std::string> conditions;
};

HRESULT BuildChats(const RowSelect& select, const std::wstring& mainDbPath, CDBCache2* cache,
                   IChatCollection** out);
// Each message is known by its id (the first column) and reads the rest of
// its row on demand.
HRESULT BuildChatMessages(const RowSelect& select, const std::wstring& mainDbPath, CDBCache2* cache,
                          IChatMessageCollection** out);
HRESULT BuildConversations(const RowSelect& select, const std::wstring& mainDbPath, CDBCache2* cache,
                           IConversationCollection** out);
// Only each group's id is set, from the row's first text.
HRESULT BuildGroups(const RowSelect& select, const std::wstring& mainDbPath, CDBCache2* cache,
                    IGroupCollection** out);
