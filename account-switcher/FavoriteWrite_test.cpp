// The stored favourite written and read back, in a throw-away registry
// branch standing in for the user's own.
#include <gtest/gtest.h>

#include "FavoriteProfile.h"
#include "RedirectedRegistry.h"

namespace {

TEST(FavoriteWriteTest, WrittenNamesReadBackExactly) {
    RedirectedRegistry registry;
    ASSERT_TRUE(registry.Redirected());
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
    RedirectedRegistry registry;
    ASSERT_TRUE(registry.Redirected());
    ASSERT_TRUE(favorite_profile::WriteFavoriteProfile(L"kept"));
    EXPECT_FALSE(favorite_profile::WriteFavoriteProfile(std::wstring(favorite_profile::kMaxChars - 1, L'x')));
    std::wstring read;
    ASSERT_TRUE(favorite_profile::ReadFavoriteProfile(read));
    EXPECT_EQ(read, L"kept");
}

}  // namespace
