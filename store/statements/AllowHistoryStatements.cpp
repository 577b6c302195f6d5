#include "AllowHistoryStatements.h"

#include <sqlite3.h>

#include "QueryRunner.h"
#include "SqlText.h"
#include "StatementChain.h"

int SaveUserAllowHistory(const std::wstring& identity, bool allowed, bool insert) {
    const std::wstring value = allowed ? L"1" : L"0";
    if (insert) {
        const int code = RunQueryReportingFailure(L"INSERT into UsersAllowHistory (name, is_allowed) VALUES(" +
                                                      QuoteSqlText(identity) + L", " + value + L");",
                                                  nullptr, nullptr);
        // The unique index keeps the row that is there, as it should.
        return (code & 0xFF) == SQLITE_CONSTRAINT ? 0 : code;
    }
    StatementChain chain;
    chain.Run(L"UPDATE UsersAllowHistory SET is_allowed = '" + value + L"' WHERE name = " + QuoteSqlText(identity) +
              L";");
    // A user without a row is allowed by default: the choice adds one.
    // Not an upsert, which needs the unique index an old history may lack.
    chain.Run(L"INSERT into UsersAllowHistory (name, is_allowed) SELECT " + QuoteSqlText(identity) + L", " + value +
              L" WHERE NOT EXISTS (SELECT 1 FROM UsersAllowHistory WHERE name = " + QuoteSqlText(identity) + L");");
    return chain.Code();
}

void SelectUsersByAllowHistory(TextList& out) {
    RunQuery(L"select name from UsersAllowHistory where is_allowed = 0;", RowToTextList, &out);
}
