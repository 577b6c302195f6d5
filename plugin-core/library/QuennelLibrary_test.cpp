// The built Quennel.dll, loaded from bin by its full path: its two exports
// by name and ordinal, and its own resources.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "PluginResources.h"
#include "PluginVersion.h"
#include "SkypeTarnet.h"

namespace {

std::wstring LibraryPath() { return std::wstring(KELVARIN_BIN_DIR) + L"\\Quennel.dll"; }

class QuennelLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = LoadLibraryExW(LibraryPath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(m_module, nullptr) << "Quennel.dll does not load";
    }
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
    }
    HMODULE m_module = nullptr;
};

TEST_F(QuennelLibrary, ExportsByNameAndOrdinal) {
    struct Case {
        const char* name;
        WORD ordinal;
    } cases[] = {{"DllInitSkypeTarnet", 1}, {"StartPlugin", 2}};
    for (const auto& c : cases) {
        FARPROC byName = GetProcAddress(m_module, c.name);
        FARPROC byOrdinal = GetProcAddress(m_module, MAKEINTRESOURCEA(c.ordinal));
        ASSERT_NE(byName, nullptr) << c.name;
        EXPECT_EQ(byName, byOrdinal) << c.name;
    }
    EXPECT_EQ(GetProcAddress(m_module, MAKEINTRESOURCEA(3)), nullptr) << "a third export";
}

TEST_F(QuennelLibrary, DllInitSkypeTarnetAnswersNullWithoutAPlugInObject) {
    using InitFn = void(WINAPI*)(const wchar_t*, void*, ISkypeTarnet**, const wchar_t*);
    auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "DllInitSkypeTarnet")));
    ASSERT_NE(init, nullptr);
    ISkypeTarnet* object = reinterpret_cast<ISkypeTarnet*>(0x1);
    init(L"host", nullptr, &object, nullptr);
    EXPECT_EQ(object, nullptr);
    init(L"host", nullptr, nullptr, L"second");  // no out pointer: nothing to do
}

TEST_F(QuennelLibrary, IconsAtBothSizes) {
    for (UINT id : {IDI_KELVARIN_ATTACHED, IDI_KELVARIN_NOT_ATTACHED, IDI_KELVARIN_MENU}) {
        for (int size : {16, 32}) {
            // Without LR_DEFAULTSIZE the image of exactly that size is taken
            // when the file has one.
            HICON icon = static_cast<HICON>(LoadImageW(m_module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
            ASSERT_NE(icon, nullptr) << id << " at " << size;
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP colour{};
            GetObjectW(info.hbmColor, sizeof colour, &colour);
            EXPECT_EQ(colour.bmWidth, size) << id;
            EXPECT_EQ(colour.bmHeight, size) << id;
            EXPECT_EQ(colour.bmBitsPixel, 32) << id;
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(icon);
        }
        // The resource group holds exactly the two sizes.
        HRSRC group = FindResourceW(m_module, MAKEINTRESOURCEW(id), RT_GROUP_ICON);
        ASSERT_NE(group, nullptr);
        const auto* header = static_cast<const WORD*>(LockResource(LoadResource(m_module, group)));
        EXPECT_EQ(header[2], 2) << id;
    }
}

TEST_F(QuennelLibrary, TrayMenuProductNameAndVersion) {
    HMENU menu = LoadMenuW(m_module, MAKEINTRESOURCEW(IDR_KELVARIN_TRAY_MENU));
    ASSERT_NE(menu, nullptr);
    wchar_t text[64] = {};
    GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"File");
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    struct Item {
        UINT id;
        const wchar_t* text;
    } expected[] = {{32820, L"Open"}, {0, L""}, {32825, L"Send Feedback"}, {0, L""}, {32821, L"Exit"}};
    ASSERT_EQ(GetMenuItemCount(popup), 5);
    for (int i = 0; i < 5; ++i) {
        wchar_t itemText[64] = {};
        GetMenuStringW(popup, static_cast<UINT>(i), itemText, 64, MF_BYPOSITION);
        EXPECT_EQ(GetMenuItemID(popup, i), expected[i].id) << i;
        EXPECT_STREQ(itemText, expected[i].text) << i;
    }
    DestroyMenu(menu);

    wchar_t name[64] = {};
    EXPECT_EQ(LoadStringW(m_module, IDS_KELVARIN_PRODUCT, name, 64), 8);
    EXPECT_STREQ(name, L"Kelvarin");

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(LibraryPath().c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(LibraryPath().c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 2));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1123, 0));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    wchar_t* product = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\ProductVersion",
                               reinterpret_cast<void**>(&product), &length));
    EXPECT_STREQ(product, kPluginVersionText) << "the version the update check compares with";
}

// In-process, with a factory as the plug-in object will install it.
ISkypeTarnet* g_made = reinterpret_cast<ISkypeTarnet*>(0x5);
std::wstring g_name, g_second;
void* g_host = nullptr;

TEST(SkypeTarnetFactory, StringsAreWrappedAndNullSecondIsEmpty) {
    SetSkypeTarnetFactory([](BSTR name, void* host, BSTR second) -> ISkypeTarnet* {
        g_name.assign(name, SysStringLen(name));
        g_second.assign(second, SysStringLen(second));
        g_host = host;
        return g_made;
    });
    ISkypeTarnet* out = nullptr;
    int host = 0;
    InitSkypeTarnet(L"Messenger", &host, &out, nullptr);
    EXPECT_EQ(out, g_made);
    EXPECT_EQ(g_name, L"Messenger");
    EXPECT_EQ(g_second, L"");
    EXPECT_EQ(g_host, &host);
    InitSkypeTarnet(L"Messenger", &host, &out, L"two");
    EXPECT_EQ(g_second, L"two");
    SetSkypeTarnetFactory(nullptr);
    InitSkypeTarnet(L"Messenger", &host, &out, L"two");
    EXPECT_EQ(out, nullptr);
}

}  // namespace
