/*
 * Implements the row callbacks RunQuery hands each row to. Each one casts the untyped context to
 * its result type and reads columns of the current row through ColumnReaders. Scalars are
 * assigned, so the last row wins; lists append; map callbacks other than RowToIdTextListMap use
 * emplace, so the first value seen for a key stays. Every callback returns 0.
 */
#include "RowCallbacks.h"

#include "ColumnReaders.h"

namespace {

// Unchecked: the context must point to an object of exactly type T.
template <typename T>
T& As(void* context) {
    return *static_cast<T*>(context);
}

// Columns 0 and 1 are read as text. Column 2 is read only when withId is true, so a pair query's
// third column is ignored. The extra field is always 0.
NameRecord ReadNameRecord(sqlite3_stmt* statement, bool withId) {
    return NameRecord{ColumnText(statement, 0), ColumnText(statement, 1),
                      withId ? ColumnInt(statement, 2) : 0, 0};
}

}  // namespace

int RowToInt(void* context, sqlite3_stmt* statement) {
    As<int>(context) = ColumnInt(statement, 0);
    return 0;
}

int RowToInt64(void* context, sqlite3_stmt* statement) {
    // The whole 64-bit value: times and sizes past 2^31 must not wrap.
    As<std::int64_t>(context) = ColumnInt64(statement, 0);
    return 0;
}

int RowToDouble(void* context, sqlite3_stmt* statement) {
    As<double>(context) = ColumnDouble(statement, 0);
    return 0;
}

int RowToText(void* context, sqlite3_stmt* statement) {
    As<std::wstring>(context) = ColumnText(statement, 0);
    return 0;
}

int RowToBool(void* context, sqlite3_stmt* statement) {
    // Any non-zero value counts as true. A NULL is read as 0, so it counts as false.
    As<bool>(context) = ColumnInt(statement, 0) != 0;
    return 0;
}

int RowToTextAndInt(void* context, sqlite3_stmt* statement) {
    As<TextAndInt>(context) = {ColumnText(statement, 0), ColumnInt(statement, 1)};
    return 0;
}

// The pair follows the column order, not the values: selecting max then min gives (9, 7).
int RowToMinMax(void* context, sqlite3_stmt* statement) {
    As<IntPair>(context) = {ColumnInt(statement, 0), ColumnInt(statement, 1)};
    return 0;
}

int RowToTextList(void* context, sqlite3_stmt* statement) {
    As<TextList>(context).push_back(ColumnText(statement, 0));
    return 0;
}

int RowToIdList(void* context, sqlite3_stmt* statement) {
    As<IdList>(context).push_back(ColumnInt(statement, 0));
    return 0;
}

int RowToIdPairList(void* context, sqlite3_stmt* statement) {
    As<IdPairList>(context).emplace_back(ColumnInt(statement, 0), ColumnInt(statement, 1));
    return 0;
}

int RowToIntMap(void* context, sqlite3_stmt* statement) {
    // emplace leaves an existing key alone, so a later row with the same key is dropped.
    As<IntMap>(context).emplace(ColumnInt(statement, 0), ColumnInt(statement, 1));
    return 0;
}

int RowToTextTimeMap(void* context, sqlite3_stmt* statement) {
    As<TextTimeMap>(context).emplace(ColumnText(statement, 0), ColumnInt(statement, 1));
    return 0;
}

int RowToNameMap(void* context, sqlite3_stmt* statement) {
    As<NameMap>(context).emplace(ColumnText(statement, 0), ColumnText(statement, 1));
    return 0;
}

int RowToAllowMap(void* context, sqlite3_stmt* statement) {
    // Only a positive value allows: 0, a negative value or NULL all give false.
    As<AllowMap>(context).emplace(ColumnText(statement, 0), ColumnInt(statement, 1) > 0);
    return 0;
}

int RowToIdTextListMap(void* context, sqlite3_stmt* statement) {
    // operator[] makes an empty list the first time an id in column 1 is seen. Every row's text is
    // then appended, so repeated keys collect all their rows.
    As<IdTextListMap>(context)[ColumnInt(statement, 1)].push_back(ColumnText(statement, 0));
    return 0;
}

int RowToConversationMap(void* context, sqlite3_stmt* statement) {
    // The key is column 1 and the value is (column 2, column 0). emplace keeps the first row of
    // each key.
    As<ConversationMap>(context).emplace(ColumnInt(statement, 1),
                                         std::make_pair(ColumnInt(statement, 2), ColumnText(statement, 0)));
    return 0;
}

int RowToNameRecord(void* context, sqlite3_stmt* statement) {
    As<NameRecord>(context) = ReadNameRecord(statement, true);
    return 0;
}

int RowToNameRecordList(void* context, sqlite3_stmt* statement) {
    As<NameRecordList>(context).push_back(ReadNameRecord(statement, true));
    return 0;
}

int RowToNamePairList(void* context, sqlite3_stmt* statement) {
    As<NameRecordList>(context).push_back(ReadNameRecord(statement, false));
    return 0;
}

int RowToBookmarkList(void* context, sqlite3_stmt* statement) {
    As<BookmarkList>(context).push_back(BookmarkRecord{ColumnText(statement, 0), ColumnInt(statement, 1)});
    return 0;
}
