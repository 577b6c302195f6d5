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
        // A user without a row is allowed by default: the choice adds one.
        RunQuery(L"INSERT into UsersAllowHistory (name, is_allowed) VALUES(" + QuoteSqlText(identity) + L", '" + value +
                     L"') ON CONFLICT (name) DO UPDATE SET is_allowed = excluded.is_allowed;",
                 nullptr, nullptr);
    }
}

void SelectUsersByAllowHistory(TextList& out) {
    RunQuery(L"select name from UsersAllowHistory where is_allowed = 0;", RowToTextList, &out);
}
