#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Records.h"

struct sqlite3_stmt;

// Row callbacks for RunQuery. Each takes the caller's result object as
// `context`, of the type named beside it, and reads the current row; "col n"
// counts from 0. "Overwrites" callbacks keep the last row, list callbacks
// append, map callbacks keep the first value seen for a key.

int RowToInt(void* context, sqlite3_stmt* statement);            // int: col 0
int RowToInt64(void* context, sqlite3_stmt* statement);          // std::int64_t: col 0
int RowToDouble(void* context, sqlite3_stmt* statement);         // double: col 0
int RowToText(void* context, sqlite3_stmt* statement);           // std::wstring: col 0
int RowToBool(void* context, sqlite3_stmt* statement);           // bool: col 0 != 0
int RowToTextAndInt(void* context, sqlite3_stmt* statement);     // TextAndInt: (col 0, col 1)
int RowToMinMax(void* context, sqlite3_stmt* statement);         // IntPair: (col 0, col 1)
int RowToTextList(void* context, sqlite3_stmt* statement);       // TextList: += col 0
int RowToIdList(void* context, sqlite3_stmt* statement);         // IdList: += col 0
int RowToIdPairList(void* context, sqlite3_stmt* statement);     // IdPairList: += (col 0, col 1)
int RowToIntMap(void* context, sqlite3_stmt* statement);         // IntMap: col 0 -> col 1
int RowToTextTimeMap(void* context, sqlite3_stmt* statement);    // TextTimeMap: col 0 -> col 1
int RowToNameMap(void* context, sqlite3_stmt* statement);        // NameMap: col 0 -> col 1
int RowToAllowMap(void* context, sqlite3_stmt* statement);       // AllowMap: col 0 -> (col 1 > 0)
int RowToIdTextListMap(void* context, sqlite3_stmt* statement);  // IdTextListMap: [col 1] += col 0
int RowToConversationMap(void* context, sqlite3_stmt* statement);  // ConversationMap: col 1 -> (col 2, col 0)
int RowToNameRecord(void* context, sqlite3_stmt* statement);     // NameRecord: (col 0, col 1, col 2, 0)
int RowToNameRecordList(void* context, sqlite3_stmt* statement); // NameRecordList: += (col 0, col 1, col 2, 0)
int RowToNamePairList(void* context, sqlite3_stmt* statement);   // NameRecordList: += (col 0, col 1, 0, 0)
int RowToBookmarkList(void* context, sqlite3_stmt* statement);   // BookmarkList: += (col 0, col 1)

// The context types named above.
using TextAndInt = std::pair<std::wstring, int>;
using IntPair = std::pair<int, int>;
using TextList = std::vector<std::wstring>;
using IdList = std::vector<int>;
using IdPairList = std::vector<std::pair<int, int>>;
using IntMap = std::map<int, int>;
using TextTimeMap = std::map<std::wstring, int>;
using NameMap = std::map<std::wstring, std::wstring>;
using AllowMap = std::map<std::wstring, bool>;
using IdTextListMap = std::map<int, std::vector<std::wstring>>;
using ConversationMap = std::map<int, std::pair<int, std::wstring>>;  // skype_id -> (type, display name)
using NameRecordList = std::vector<NameRecord>;
using BookmarkList = std::vector<BookmarkRecord>;
