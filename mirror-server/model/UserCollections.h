#pragma once
#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CDBTable.h"
#include "DbConnection.h"
#include "RelvabindLib.h"

class CDBCache2;

// The ways the data objects turn rows of main.db into a UserCollection.
// Every one answers a collection (empty when nothing matched) unless an
// object cannot be created or, for SelectUsers, main.db cannot be read.

HRESULT NewEmptyUserCollection(IUserCollection** out);

// The handles in a text of the messenger's that lists them separated by
// blanks (a chat's posters, a group's members), as UTF-8.
std::vector<std::string> HandlesInText(std::wstring_view text);

// One user per value of the result's first column (the callers select the
// single column id), in order: each gets the cache's main.db path, the
// cache, the table and that value as its row id.
HRESULT FillUsersFromResult(std::wstring_view table, CDBCache2* cache, const ColumnValues& result,
                            IUserCollection** out);

// One user per participant row (id, skypename, fullname, displayname, ...),
// loaded from the row.
HRESULT FillUserCollection(const DbRows& participantRows, std::wstring_view mainDbPath, CDBCache2* cache,
                           std::wstring_view table, IUserCollection** out);

// The contacts whose skypename is one of the handles, through the cache's
// select; an empty list or a cache that is gone gives an empty collection.
HRESULT UsersFromHandles(CDBCache2* cache, const std::vector<std::string>& handles, IUserCollection** out);

// One contact per row of a select whose rows start with the contact
// columns id, skypename, fullname, displayname; table "[main].[Contacts]".
// The condition texts are the server's own. A select that fails fails the
// call (SelectFromMainDb).
HRESULT SelectUsers(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                    const std::vector<std::string>& conditions, std::wstring_view mainDbPath, CDBCache2* cache,
                    IUserCollection** out);
// The same for one statement whose values are bound to its parameters.
HRESULT SelectUsersBound(std::string_view statement, std::span<const SqlValue> values, std::wstring_view mainDbPath,
                         CDBCache2* cache, IUserCollection** out);
