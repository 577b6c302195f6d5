/*
 * Runs the users queries that the header declares, filling outputs through row callbacks; names
 * are quoted with QuoteSqlText before they enter the SQL.
 */
#include "UserStatements.h"

#include "QueryRunner.h"
#include "SqlText.h"

void SelectUserNames(NameRecordList& out) {
    // Cleared so that only this query's rows remain, even when it returns none.
    out.clear();
    RunQuery(L"select distinct name, coalesce(displayname, name) dispname from users where name!='' and "
             L"isauthorized = 1 order by dispname",
             RowToNamePairList, &out);
}

void SelectUsers(NameRecordList& out) {
    out.clear();
    RunQuery(L"select name, coalesce(displayname, name), skype_id from users where name!='' and isauthorized = 1 "
             L"order by name desc;",
             RowToNameRecordList, &out);
}

// RowToText writes only when a row comes back, so with no matching authorised user `out` keeps its
// old value.
void SelectUserIdTextByName(const std::wstring& name, std::wstring& out) {
    RunQuery(L"select skype_id from users where name = " + QuoteSqlText(name) + L" and isauthorized = 1",
             RowToText, &out);
}

std::wstring SelectUserDisplayName(const std::wstring& name) {
    std::wstring displayName;
    RunQuery(L"select displayname from users where name = " + QuoteSqlText(name) + L" and isauthorized = 1;",
             RowToText, &displayName);
    return displayName;
}
