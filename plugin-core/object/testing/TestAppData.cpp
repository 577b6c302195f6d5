/*
 * The constructor saves %APPDATA%, points it at root plus "AppData" and creates the account
 * folders. The destructor puts the saved value back, or removes the variable when none was set.
 */
#include "TestAppData.h"

#include <windows.h>

#include "IniFile.h"

namespace plugintest {

TestAppData::TestAppData(const std::wstring& root) : m_account(root + L"AppData\\Skype\\me\\") {
    ForgetPluginSettingsPath();
    wchar_t old[32768] = {};
    m_had = GetEnvironmentVariableW(L"APPDATA", old, 32768) > 0;
    m_old = old;
    SetEnvironmentVariableW(L"APPDATA", (root + L"AppData").c_str());
    // Parents come before children because each call makes one level; folders that already exist
    // are left as they are.
    for (const wchar_t* folder : {L"AppData", L"AppData\\Skype", L"AppData\\Skype\\me", L"AppData\\Skype\\me\\Kelvarin"})
        CreateDirectoryW((root + folder).c_str(), nullptr);
}

TestAppData::~TestAppData() {
    SetEnvironmentVariableW(L"APPDATA", m_had ? m_old.c_str() : nullptr);
    ForgetPluginSettingsPath();
}

}  // namespace plugintest
