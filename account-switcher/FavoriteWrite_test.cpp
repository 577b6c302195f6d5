// The stored favourite written and read back, in a throw-away registry
// branch standing in for the user's own.
#include <gtest/gtest.h>

#include "FavoriteProfile.h"

namespace {

// Redirects HKEY_CURRENT_USER of this process to a fresh key while it lives.
class RedirectedUserKey {
public:
    RedirectedUserKey() {
        m_name = L"Software\\KelvarinTest\\switcher-" + std::to_wstring(GetCurrentProcessId());
        RegCreateKeyExW(HKEY_CURRENT_USER, m_name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &m_key, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, m_key);
    }
    ~RedirectedUserKey() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_name.c_str());
    }
    RedirectedUserKey(const RedirectedUserKey&) = delete;
    RedirectedUserKey& operator=(const RedirectedUserKey&) = delete;
    bool Ready() const { return m_key != nullptr; }

private:
    std::wstring m_name;
    HKEY m_key = nullptr;
};

TEST(FavoriteWriteTest, WrittenNamesReadBackExactly) {
    RedirectedUserKey user;
    ASSERT_TRUE(user.Ready());
    for (const std::wstring& name : {std::wstring(L"alice"), std::wstring(L"\x0444\x0451\x0434\x043E\x0440"),
                                     std::wstring(L"O'Brien \"x\""), std::wstring()}) {
        ASSERT_TRUE(favorite_profile::WriteFavoriteProfile(name));
        std::wstring read = L"before";
        ASSERT_TRUE(favorite_profile::ReadFavoriteProfile(read));
        EXPECT_EQ(read, name);
    }
    // "First logged" is stored as an empty string, not as a missing value.
    HKEY settings = nullptr;
    ASSERT_EQ(favorite_profile::OpenSettingsKey(settings), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD bytes = 0;
    EXPECT_EQ(RegQueryValueExW(settings, favorite_profile::kValue, nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(bytes, sizeof(wchar_t));
    RegCloseKey(settings);
}

TEST(FavoriteWriteTest, ANameTooLongToReadBackIsNotWritten) {
    RedirectedUserKey user;
    ASSERT_TRUE(favorite_profile::WriteFavoriteProfile(L"kept"));
    EXPECT_FALSE(favorite_profile::WriteFavoriteProfile(std::wstring(favorite_profile::kMaxChars - 1, L'x')));
    std::wstring read;
    ASSERT_TRUE(favorite_profile::ReadFavoriteProfile(read));
    EXPECT_EQ(read, L"kept");
}

}  // namespace
