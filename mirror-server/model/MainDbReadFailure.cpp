/*
 * Runs one select on main.db through a fresh connection. A failed select becomes E_FAIL with a
 * readable description; a successful one appends its rows and returns S_OK.
 */
#include "MainDbReadFailure.h"

#include "DbConnection.h"
#include "ErrorInfo.h"
#include "RelvabindLib.h"
#include "Utf8Text.h"

namespace {

HRESULT ReportMainDbReadFailure(std::wstring_view mainDbPath, std::string_view sqliteError) {
    std::wstring description = L"The messenger's database " + std::wstring(mainDbPath) + L" could not be read";
    // The SQLite reason is added after a colon only when the connection reported one; otherwise
    // the description ends at "could not be read".
    if (!sqliteError.empty()) description += L": " + DecodeUtf8(sqliteError);
    return winlib::ReportError(E_FAIL, __uuidof(ISkype), L"Relvabind.Skype", description);
}

}  // namespace

HRESULT SelectFromMainDb(const std::vector<std::string>& columns, const std::vector<std::string>& tables,
                         const std::vector<std::string>& conditions, std::wstring_view mainDbPath, DbRows& rows) {
    DbConnection connection(EncodeUtf8(mainDbPath));
    if (connection.Select(columns, tables, conditions, rows, true) == 0) return S_OK;
    return ReportMainDbReadFailure(mainDbPath, connection.LastError());
}
