#include "AllowHistoryStatements.h"

#include "QueryRunner.h"
#include "SqlText.h"

void SaveUserAllowHistory(const std::wstring& identity, bool allowed, bool insert) {
    const std::wstring value = allowed ? L"1" : L"0";
    if (insert) {
        RunQuery(L"INSERT into UsersAllowHistory (name, is_allowed) VALUES(" + QuoteSqlText(identity) + L", " + value +
                     L");",
                 nullptr, nullptr);
    } else {
        RunQuery(L"UPDATE UsersAllowHistory SET is_allowed = '" + value + L"' WHERE name = " + QuoteSqlText(identity) +
                     L";",
                 nullptr, nullptr);
        // A user without a row is allowed by default: the choice adds one.
        // Not an upsert, which needs the unique index an old history may lack.
        RunQuery(L"INSERT into UsersAllowHistory (name, is_allowed) SELECT " + QuoteSqlText(identity) + L", " + value +
                     L" WHERE NOT EXISTS (SELECT 1 FROM UsersAllowHistory WHERE name = " + QuoteSqlText(identity) +
                     L");",
                 nullptr, nullptr);
    }
}

void SelectUsersByAllowHistory(TextList& out) {
    RunQuery(L"select name from UsersAllowHistory where is_allowed = 0;", RowToTextList, &out);
}
