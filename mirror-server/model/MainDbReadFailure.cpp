#include "MainDbReadFailure.h"

#include "ErrorInfo.h"
#include "RelvabindLib.h"
#include "Utf8Text.h"

HRESULT ReportMainDbReadFailure(std::wstring_view mainDbPath, std::string_view sqliteError) {
    std::wstring description = L"The messenger's database " + std::wstring(mainDbPath) + L" could not be read";
    if (!sqliteError.empty()) description += L": " + DecodeUtf8(sqliteError);
    return winlib::ReportError(E_FAIL, __uuidof(ISkype), L"Relvabind.Skype", description);
}
