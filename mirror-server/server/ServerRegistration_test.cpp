// Registration through the exports of the built library, with the process's
// HKCU and HKCR pointed at a throw-away key.
#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RedirectedRegistry.h"
#include "RelvabindLib.h"
#include "ServerRegistration.h"

namespace {

// Produces the same braced GUID text as ClassKeyName in ServerRegistration.cpp, so the test's key
// paths match what registration writes.
std::wstring GuidText(const GUID& guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

// Cannot be copied, so each handle is closed once; Close also resets handle, so a second Close
// does nothing.
class OwnedKey {
public:
    OwnedKey() = default;
    ~OwnedKey() { Close(); }
    void Close() {
        if (handle) RegCloseKey(handle);
        handle = nullptr;
    }
    OwnedKey(const OwnedKey&) = delete;
    OwnedKey& operator=(const OwnedKey&) = delete;
    HKEY handle = nullptr;
};

// Every key below root that holds a value or that is not one of the shared
// parents registration may leave in place.
std::vector<std::wstring> KeysLeftBehind(HKEY root, const std::wstring& path = L"") {
    // Key names compare without regard to case, as the registry does.
    static const std::set<std::wstring> parents = {L"clsid", L"typelib", L"interface", L"software",
                                                   L"software\\classes", L"software\\classes\\clsid",
                                                   L"software\\classes\\typelib", L"software\\classes\\interface"};
    // Each call reopens its key from root by full path and recurses into every subkey, so nested
    // keys are reported with their whole paths. Root itself, with an empty path, is never
    // reported. Example: a leftover CLSID\{guid}\TypeLib reports both CLSID\{guid} and
    // CLSID\{guid}\TypeLib, while CLSID alone, with no values, does not appear.
    std::vector<std::wstring> left;
    OwnedKey key;
    // A key that cannot be opened yields an empty list rather than a failure.
    if (RegOpenKeyExW(root, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &key.handle) != ERROR_SUCCESS)
        return left;
    DWORD values = 0;
    RegQueryInfoKeyW(key.handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    std::wstring lower = path;
    for (wchar_t& c : lower) c = towlower(c);
    if (!path.empty() && (values > 0 || !parents.count(lower))) left.push_back(path);
    // Registry key names are at most 255 characters, so 256 holds any name with its null.
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass because RegEnumKeyExW overwrites it with the length of the name it
        // returned.
        DWORD length = 256;
        // Enumeration ends at the first non-success result, normally when no subkeys remain.
        if (RegEnumKeyExW(key.handle, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        for (auto& below : KeysLeftBehind(root, path.empty() ? name : path + L"\\" + name)) left.push_back(below);
    }
    return left;
}

std::wstring DefaultValue(HKEY root, const std::wstring& path, const wchar_t* value = nullptr) {
    wchar_t text[1024] = {};
    DWORD bytes = sizeof text;
    // A null value name reads the key's default value. "<missing>" stands for any failed read, so
    // an absent value can be compared as a string.
    if (RegGetValueW(root, path.c_str(), value, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS)
        return L"<missing>";
    return text;
}

bool KeyExists(HKEY root, const std::wstring& path) {
    OwnedKey key;
    return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key.handle) == ERROR_SUCCESS;
}

class RegistrationTest : public ::testing::Test {
protected:
    using Entry = HRESULT(STDAPICALLTYPE*)();
    using Install = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);

    // The library is loaded before the redirection: the loader reads its
    // own settings below the real HKCU.
    void SetUp() override {
        library = LoadLibraryW(path.c_str());
        ASSERT_NE(library, nullptr);
        registry.emplace();
        // Each test needs the redirection in place before any registration call, so a failed
        // redirection stops the test here.
        ASSERT_TRUE(registry->Redirected());
    }
    void TearDown() override {
        // The redirection is undone before the library is freed, the reverse of SetUp.
        registry.reset();
        if (library) FreeLibrary(library);
    }
    template <class F>
    F Export(const char* name) {
        // The cast goes through void* to turn the generic function pointer into F. A missing
        // export gives null, which each test asserts against.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    }
    // The classes as registration wrote them below root.
    void ExpectClassesUnder(HKEY root, const std::wstring& prefix) {
        // RegisteredClasses is the same kClasses table the library writes from, so every class is
        // checked against each key WriteClass creates.
        for (const ClassRegistration& entry : RegisteredClasses()) {
            const std::wstring key = prefix + L"CLSID\\" + GuidText(*entry.clsid);
            EXPECT_EQ(DefaultValue(root, key), entry.displayName) << key;
            EXPECT_EQ(DefaultValue(root, key + L"\\InprocServer32"), path) << key;
            // Classes without apartment must have no ThreadingModel value at all, which
            // DefaultValue reports as "<missing>".
            EXPECT_EQ(DefaultValue(root, key + L"\\InprocServer32", L"ThreadingModel"),
                      entry.apartment ? L"Apartment" : L"<missing>")
                << key;
            EXPECT_EQ(KeyExists(root, key + L"\\Programmable"), entry.programmable) << key;
            EXPECT_EQ(DefaultValue(root, key + L"\\TypeLib"), GuidText(LIBID_RelvabindLib)) << key;
            EXPECT_EQ(DefaultValue(root, key + L"\\Version"), L"1.0") << key;
        }
    }

    std::optional<RedirectedRegistry> registry;
    const std::wstring path = std::wstring(KELVARIN_BIN_DIR) + L"\\Relvabind.dll";
    HMODULE library = nullptr;
};

// Machine-wide first: a per-user install keeps the library per-user for
// the rest of its life in the process.
TEST_F(RegistrationTest, MachineRegistrationWritesTheClassTableAndUnregisteringRemovesIt) {
    auto registerServer = Export<Entry>("DllRegisterServer");
    auto unregisterServer = Export<Entry>("DllUnregisterServer");
    ASSERT_TRUE(registerServer && unregisterServer);
    ASSERT_EQ(registerServer(), S_OK);
    ExpectClassesUnder(registry->Classes(), L"");
    EXPECT_TRUE(KeyExists(registry->Classes(), L"TypeLib\\" + GuidText(LIBID_RelvabindLib)));
    // Machine-wide registration must leave the user hive untouched.
    EXPECT_TRUE(KeysLeftBehind(registry->User()).empty());

    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(KeysLeftBehind(registry->Classes()), std::vector<std::wstring>{});

    // Only the whole word "user" asks for a per-user install.
    auto install = Export<Install>("DllInstall");
    ASSERT_TRUE(install);
    // Install's five-character compare includes the terminator, so "user2" is not "user" and this
    // installs machine-wide.
    ASSERT_EQ(install(TRUE, L"user2"), S_OK);
    ExpectClassesUnder(registry->Classes(), L"");
    EXPECT_TRUE(KeysLeftBehind(registry->User()).empty());
    ASSERT_EQ(install(FALSE, L"user2"), S_OK);
    EXPECT_EQ(KeysLeftBehind(registry->Classes()), std::vector<std::wstring>{});
}

TEST_F(RegistrationTest, PerUserInstallWritesBelowTheUsersClassesOnly) {
    auto install = Export<Install>("DllInstall");
    auto unregisterServer = Export<Entry>("DllUnregisterServer");
    ASSERT_TRUE(install && unregisterServer);
    // Upper case still selects per-user registration, because the comparison ignores case.
    ASSERT_EQ(install(TRUE, L"USER"), S_OK);
    ExpectClassesUnder(registry->User(), L"Software\\Classes\\");
    for (const ClassRegistration& entry : RegisteredClasses())
        EXPECT_FALSE(KeyExists(registry->Classes(), L"CLSID\\" + GuidText(*entry.clsid)));

    // DllUnregisterServer takes no scope; it removes the per-user entries because the install
    // above left the library in per-user scope.
    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(KeysLeftBehind(registry->User()), std::vector<std::wstring>{});
    // Per-user registration and removal must also leave nothing below the machine classes root.
    EXPECT_EQ(KeysLeftBehind(registry->Classes()), std::vector<std::wstring>{});

    // Installing and uninstalling through DllInstall alone.
    ASSERT_EQ(install(TRUE, L"user"), S_OK);
    // Still per user: the flag set by the earlier install stays set, and this call sets it again.
    ASSERT_EQ(install(FALSE, L"user"), S_OK);
    EXPECT_EQ(KeysLeftBehind(registry->User()), std::vector<std::wstring>{});
}

}  // namespace
