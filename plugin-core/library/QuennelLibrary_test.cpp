// The built Quennel.dll, loaded from bin by its full path: its two exports
// by name and ordinal, its own resources, and those of every part it shows
// (each icon group with images of its own, each stored once with the size
// the group expects).
#include <gtest/gtest.h>

#include <windows.h>

#include <future>
#include <map>
#include <set>
#include <vector>

#include "ImportDialogResources.h"
#include "OptionsResources.h"

#include "PluginResources.h"
#include "ProcessWindows.h"
#include "ProductVersion.h"
#include "RowResources.h"
#include "SkypeTarnet.h"
#include "ViewerResources.h"
#include "ViewerWindowResources.h"

namespace {

// KELVARIN_BIN_DIR is set by the build; the tests use the library built there, not one found on
// the search path.
std::wstring LibraryPath() { return std::wstring(KELVARIN_BIN_DIR) + L"\\Quennel.dll"; }

#pragma pack(push, 2)
// One entry of a group icon directory. Packing to 2 keeps it at 14 bytes (4 + 4 + 4 + 2); natural
// alignment would pad it to 16 and break the size check below.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Enumeration callback: keeps resources numbered by integer, skips those named by string, and
// returns TRUE so enumeration continues.
BOOL CALLBACK CollectId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<WORD>*>(list)->push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

// Integer ids of every resource of the given type, in enumeration order; empty when the module has
// none of that type.
std::vector<WORD> Ids(HMODULE module, LPCWSTR type) {
    std::vector<WORD> ids;
    EnumResourceNamesW(module, type, CollectId, reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

// Loads the library as code, so its DllMain runs and its dependencies are resolved;
// LOAD_WITH_ALTERED_SEARCH_PATH searches for them starting from the library's own folder.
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

// Each export must resolve to the same address by name and by its ordinal, 1 and 2, and ordinal 3
// must not exist.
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

// The library's own message box, found by its caption among this process's
// windows and closed, from another thread while the export waits in it;
// true when one was closed.
bool CloseMessageBoxCaptioned(const wchar_t* caption, DWORD milliseconds) {
    // #32770 is the window class of dialog boxes, message boxes among them; the box is sought by
    // that class and caption in this process, with IDOK and the time limit passed on.
    return testsupport::ClickProcessWindow(GetCurrentProcessId(), L"#32770", caption, IDOK, milliseconds);
}

// The made object shows its box captioned Caption while the export runs, so a second thread waits
// up to a minute to close it; the host is null, so destruction makes no farewell call.
TEST_F(QuennelLibrary, DllInitSkypeTarnetMakesTheMessengerHostObject) {
    using InitFn = void(WINAPI*)(const wchar_t*, void*, ISkypeTarnet**, const wchar_t*);
    auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "DllInitSkypeTarnet")));
    ASSERT_NE(init, nullptr);
    ISkypeTarnet* object = nullptr;
    // Without a display the box answers at once and nothing needs closing.
    auto closer = std::async(std::launch::async, [] { return CloseMessageBoxCaptioned(L"Caption", 60000); });
    init(L"host", nullptr, &object, nullptr);
    ASSERT_NE(object, nullptr);
    LONG context = 0;
    EXPECT_EQ(object->Open(&context), S_OK);
    // Finalize gives up the object's own reference and Release the caller's.
    EXPECT_EQ(object->Finalize(), S_OK);
    object->Release();
    init(L"host", nullptr, nullptr, L"second");  // no out pointer: nothing to do
    // Waits for the closer, box found or not, so it does not outlive the test.
    closer.wait();
}

// For each tray and menu icon, both the 16- and the 32-pixel images must load at exactly that size
// with 32-bit colour.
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
        // A group icon resource starts with three words, reserved, type and count, so header[2] is
        // the number of images.
        const auto* header = static_cast<const WORD*>(LockResource(LoadResource(m_module, group)));
        EXPECT_EQ(header[2], 2) << id;
    }
}

TEST_F(QuennelLibrary, TrayMenuProductNameAndVersion) {
    HMENU menu = LoadMenuW(m_module, MAKEINTRESOURCEW(IDR_KELVARIN_TRAY_MENU));
    ASSERT_NE(menu, nullptr);
    wchar_t text[64] = {};
    // Position 0 of the menu bar is the File item, whose popup holds the tray commands.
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
    // LoadStringW returns the character count without the terminator: 8 for Kelvarin.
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
    // MAKELONG puts its first argument in the low word, so the fixed version must read 2.1.0.1123,
    // and the product version must equal it.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 2));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1123, 0));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    wchar_t* product = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\ProductVersion",
                               reinterpret_cast<void**>(&product), &length));
    EXPECT_STREQ(product, kProductVersionText) << "the version the update check compares with";
}

// Each part's resource is looked up by type and number; EXPECT keeps going, so one run lists every
// missing resource.
TEST_F(QuennelLibrary, EveryPartFindsItsResources) {
    struct Case {
        const char* part;
        LPCWSTR type;
        WORD id;
    } cases[] = {
        {"tray icon", RT_GROUP_ICON, IDI_KELVARIN_ATTACHED},
        {"tray menu", RT_MENU, IDR_KELVARIN_TRAY_MENU},
        {"grid row icon", RT_GROUP_ICON, IDI_ROW_MESSAGE},
        {"calendar icon", RT_GROUP_ICON, IDI_TREE_YEAR},
        {"panel title icon", RT_GROUP_ICON, IDI_PANEL_COLLAPSED_HOVER},
        {"calendar menu", RT_MENU, IDR_MENU_CALENDAR},
        {"users menu", RT_MENU, IDR_MENU_USERS},
        {"bookmark menu", RT_MENU, IDR_MENU_BOOKMARK},
        {"history window's accelerators", RT_ACCELERATOR, IDR_HISTORY_ACCELERATORS},
        {"tool bar icon", RT_GROUP_ICON, IDI_ADD_BOOKMARK},
        {"grid menu", RT_MENU, IDM_GRID_MENU},
        {"viewer menu", RT_MENU, IDM_VIEWER_MENU},
        {"Search pane", RT_DIALOG, IDD_FIND_PANE},
        {"Filter pane", RT_DIALOG, IDD_FILTER_PANE},
        {"delete confirmation", RT_DIALOG, IDD_REMOVE_MESSAGE},
        {"About box", RT_DIALOG, IDD_ABOUT},
        {"About picture", RT_BITMAP, IDB_ABOUT_PICTURE},
        {"Options dialog", RT_DIALOG, IDD_OPTIONS},
        {"Options page", RT_DIALOG, IDD_OPTIONS_PAGE},
        {"Security page", RT_DIALOG, IDD_SECURITY_PAGE},
        {"Grid settings page", RT_DIALOG, IDD_GRID_SETTINGS},
        {"question", RT_DIALOG, IDD_ASK_QUESTION},
        {"export progress", RT_DIALOG, IDD_EXPORT_PROGRESS},
        {"font dialog template", RT_DIALOG, IDD_FONT_DIALOG},
        {"import dialog", RT_DIALOG, IDD_IMPORT_HISTORY},
    };
    for (const Case& c : cases)
        EXPECT_NE(FindResourceW(m_module, MAKEINTRESOURCEW(c.id), c.type), nullptr) << c.part << " (" << c.id << ")";
}

// Every icon image number must be unique, at least 20 groups must exist, each group's size must
// match its count, every entry's image must exist with the byte size it records, and no image may
// belong to two groups.
TEST_F(QuennelLibrary, EachIconGroupHasImagesOfItsOwn) {
    const std::vector<WORD> images = Ids(m_module, RT_ICON);
    const std::set<WORD> distinct(images.begin(), images.end());
    EXPECT_EQ(distinct.size(), images.size()) << "an icon image number is stored twice";

    const std::vector<WORD> groups = Ids(m_module, RT_GROUP_ICON);
    ASSERT_GE(groups.size(), 20u);
    std::map<WORD, WORD> ownerOfImage;
    for (WORD group : groups) {
        HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(group), RT_GROUP_ICON);
        ASSERT_NE(found, nullptr) << group;
        const auto* header = static_cast<const WORD*>(LockResource(LoadResource(m_module, found)));
        ASSERT_NE(header, nullptr) << group;
        const WORD count = header[2];
        ASSERT_GT(count, 0) << group;
        // Worked size: a group of two images is 6 + 2 × 14 = 34 bytes.
        ASSERT_EQ(SizeofResource(m_module, found), 6 + count * sizeof(GroupIconEntry)) << group;
        const auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 3);
        for (WORD i = 0; i < count; ++i) {
            const GroupIconEntry& entry = entries[i];
            // emplace leaves the first owner in place, so a second group citing the same image
            // makes fresh false and names both groups.
            auto [owner, fresh] = ownerOfImage.emplace(entry.id, group);
            EXPECT_TRUE(fresh) << "icons " << owner->second << " and " << group << " share image " << entry.id;
            HRSRC image = FindResourceW(m_module, MAKEINTRESOURCEW(entry.id), RT_ICON);
            ASSERT_NE(image, nullptr) << "icon " << group << " image " << entry.id;
            EXPECT_EQ(SizeofResource(m_module, image), entry.bytes) << "icon " << group << " image " << entry.id;
        }
    }
    // Since no image has two owners, equal counts mean every stored image is cited by some group.
    EXPECT_EQ(ownerOfImage.size(), distinct.size()) << "an icon image belongs to no icon";
}

// In-process, with a factory as the plug-in object will install it.
ISkypeTarnet* g_made = reinterpret_cast<ISkypeTarnet*>(0x5);
std::wstring g_name, g_second;
void* g_host = nullptr;

// The factory captures nothing and reports through these globals what InitSkypeTarnet passed it.
TEST(SkypeTarnetFactory, StringsAreWrappedAndNullSecondIsEmpty) {
    SetSkypeTarnetFactory([](BSTR name, void* host, BSTR second) -> ISkypeTarnet* {
        g_name.assign(name, SysStringLen(name));
        // A null second string must arrive as an empty one; SysStringLen returns 0 for a null BSTR
        // too.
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
    // With no factory installed, InitSkypeTarnet must clear the out pointer that still holds the
    // sentinel.
    SetSkypeTarnetFactory(nullptr);
    InitSkypeTarnet(L"Messenger", &host, &out, L"two");
    EXPECT_EQ(out, nullptr);
}

}  // namespace
