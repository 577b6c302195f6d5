/*
 * Builds IUserCollection results from rows already selected, from a column of ids in a table
 * cache, from a list of handles, or from a select run on main.db. The filling paths create one
 * User per row or id, point it at the file, cache and table, and add it to a fresh collection,
 * which QueryInterface then hands out. Entry points with an out parameter clear it first.
 */
#include "UserCollections.h"

#include <algorithm>

#include "CDBCache2.h"
#include "Collections.h"
#include "Guard.h"
#include "LiveCaches.h"
#include "MainDbReadFailure.h"
#include "Participants.h"
#include "ServerTables.h"
#include "User.h"
#include "Utf8Text.h"

namespace {

using UserCollectionPtr = winlib::ObjectPtr<UserCollection>;

HRESULT NewCollection(UserCollectionPtr& collection) { return winlib::CreateObject<UserCollection>(collection); }

// QueryInterface gives the caller its own counted reference to the collection.
HRESULT HandOut(const UserCollectionPtr& collection, IUserCollection** out) {
    return collection->QueryInterface(__uuidof(IUserCollection), reinterpret_cast<void**>(out));
}

// A user set up for the cache's file and table, not yet added.
HRESULT NewUser(std::wstring_view mainDbPath, CDBCache2* cache, std::wstring_view table,
                winlib::ObjectPtr<User>& user) {
    const HRESULT hr = winlib::CreateObject<User>(user);
    if (FAILED(hr)) return hr;
    user->SetPath(mainDbPath);
    user->SetCache(cache);
    user->SetTable(table);
    return S_OK;
}

// Each row is read from column 0 as id, skypename, fullname and displayname. A failure part way
// returns before HandOut, so *out stays null.
HRESULT UsersFromRows(const DbRows& rows, std::wstring_view mainDbPath, CDBCache2* cache, std::wstring_view table,
                      IUserCollection** out) {
    UserCollectionPtr collection;
    HRESULT hr = NewCollection(collection);
    if (FAILED(hr)) return hr;
    for (const DbRow& row : rows) {
        // An empty row yields no user rather than one with default values.
        if (row.empty()) continue;
        winlib::ObjectPtr<User> user;
        hr = NewUser(mainDbPath, cache, table, user);
        if (FAILED(hr)) return hr;
        user->LoadUserFromRow(row, 0);
        hr = collection->Add(user.Get());
        if (FAILED(hr)) return hr;
    }
    return HandOut(collection, out);
}

}  // namespace

std::vector<std::string> HandlesInText(std::wstring_view text) {
    std::vector<std::string> handles = SplitAtBlanks(EncodeUtf8(text));
    // Two blanks in a row leave an empty piece, which names nobody.
    handles.erase(std::remove(handles.begin(), handles.end(), std::string()), handles.end());
    return handles;
}

HRESULT NewEmptyUserCollection(IUserCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    UserCollectionPtr collection;
    const HRESULT hr = NewCollection(collection);
    if (FAILED(hr)) return hr;
    return HandOut(collection, out);
}

// Only the first column of the result is used. Each value becomes one user holding just a row id,
// so its other properties come from later reads.
HRESULT FillUsersFromResult(std::wstring_view table, CDBCache2* cache, const ColumnValues& result,
                            IUserCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        UserCollectionPtr collection;
        HRESULT hr = NewCollection(collection);
        if (FAILED(hr)) return hr;
        // Without a cache the users get an empty path, so get_OnlineStatus, for one, answers
        // offline without reading.
        const std::wstring mainDbPath = cache ? DecodeUtf8(cache->Path()) : std::wstring();
        if (!result.empty()) {
            for (const winlib::Variant& value : result.begin()->second) {
                winlib::Variant id(value);
                // Values that cannot become a 32-bit integer, such as the text "abc", are skipped
                // instead of failing the call.
                if (id.Type() != VT_I4 && FAILED(id.ChangeType(VT_I4))) continue;
                winlib::ObjectPtr<User> user;
                hr = NewUser(mainDbPath, cache, table, user);
                if (FAILED(hr)) return hr;
                user->SetRowId(id.lVal);
                hr = collection->Add(user.Get());
                if (FAILED(hr)) return hr;
            }
        }
        return HandOut(collection, out);
    });
}

HRESULT FillUserCollection(const DbRows& participantRows, std::wstring_view mainDbPath, CDBCache2* cache,
                           std::wstring_view table, IUserCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] { return UsersFromRows(participantRows, mainDbPath, cache, table, out); });
}

// Returns an empty collection, not an error, when no handles are given or when the cache is null
// or no longer alive.
HRESULT UsersFromHandles(CDBCache2* cache, const std::vector<std::string>& handles, IUserCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        // S_FALSE marks that the live cache was not used; a result from FillUsersFromResult
        // replaces it.
        HRESULT hr = S_FALSE;
        if (!handles.empty()) {
            // The select and the fill run while the cache is held in use, so Unregister waits for
            // them to finish.
            UseLiveCache(cache, [&](CDBCache2& live) {
                ColumnValues ids;
                live.Select({"id"}, "[main].[Contacts]", {CDBCondition("skypename", handles)}, ids);
                hr = FillUsersFromResult(server_tables::kContacts, &live, ids, out);
            });
        }
        return hr == S_FALSE ? NewEmptyUserCollection(out) : hr;
    });
}

HRESULT SelectUsers(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                    const std::vector<std::string>& conditions, std::wstring_view mainDbPath, CDBCache2* cache,
                    IUserCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        DbRows rows;
        // A failed read of main.db is passed on with its description instead of producing an empty
        // collection.
        const HRESULT hr = SelectFromMainDb(columns, tables, conditions, mainDbPath, rows);
        if (FAILED(hr)) return hr;
        return UsersFromRows(rows, mainDbPath, cache, server_tables::kContacts, out);
    });
}

// Runs a caller-built statement with bound values. Unlike SelectUsers, a file that cannot be
// opened yields an empty collection, not an error.
HRESULT SelectUsersBound(std::string_view statement, std::span<const SqlValue> values, std::wstring_view mainDbPath,
                         CDBCache2* cache, IUserCollection** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] {
        DbConnection connection(EncodeUtf8(mainDbPath));
        DbRows rows;
        if (SUCCEEDED(connection.Connect(DbConnection::kOpenReadOnly))) connection.Run(statement, values, &rows);
        connection.Close();
        return UsersFromRows(rows, mainDbPath, cache, server_tables::kContacts, out);
    });
}
