// The resources of the built Quennel.dll, read as data: each part that
// the plug-in shows finds its own resources in the module, and every icon
// group points at images of its own, each stored once with the size the
// group expects.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>
#include <vector>

#include "ImportDialogResources.h"
#include "OptionsResources.h"
#include "PluginResources.h"
#include "ViewerResources.h"

namespace {

// The same built library, in the bin folder set by the build.
std::wstring LibraryPath() { return std::wstring(KELVARIN_BIN_DIR) + L"\\Quennel.dll"; }

#pragma pack(push, 2)
// Group directory entry, packed to 14 bytes to match the resource's layout.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Keeps only integer-numbered resources; TRUE continues the enumeration.
BOOL CALLBACK CollectId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<WORD>*>(list)->push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

// Integer ids of one resource type in the module, in enumeration order.
std::vector<WORD> Ids(HMODULE module, LPCWSTR type) {
    std::vector<WORD> ids;
    EnumResourceNamesW(module, type, CollectId, reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

// Maps the file as an image resource only: no DllMain runs and no dependencies are loaded, so the
// resources can be read without the library's code running.
class QuennelResources : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = LoadLibraryExW(LibraryPath().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr) << "Quennel.dll does not load as data";
    }
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
    }
    HMODULE m_module = nullptr;
};

// Covers the tray, calendar, users, bookmark, options, export and import resources; each missing
// one is reported with its part name and number.
TEST_F(QuennelResources, EveryPartFindsItsResources) {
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

// Walks every group's directory and maps each image number to the group that cites it, after
// checking that image numbers are unique and that at least 20 groups exist.
TEST_F(QuennelResources, EachIconGroupHasImagesOfItsOwn) {
    const std::vector<WORD> images = Ids(m_module, RT_ICON);
    const std::set<WORD> distinct(images.begin(), images.end());
    EXPECT_EQ(distinct.size(), images.size()) << "an icon image number is stored twice";

    const std::vector<WORD> groups = Ids(m_module, RT_GROUP_ICON);
    ASSERT_GE(groups.size(), 20u);
    std::map<WORD, WORD> ownerOfImage;
    for (WORD group : groups) {
        HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(group), RT_GROUP_ICON);
        ASSERT_NE(found, nullptr) << group;
        // The first three words of the group are reserved, type and count.
        const auto* header = static_cast<const WORD*>(LockResource(LoadResource(m_module, found)));
        ASSERT_NE(header, nullptr) << group;
        const WORD count = header[2];
        ASSERT_GT(count, 0) << group;
        // Six header bytes plus 14 per entry: a single-image group is 20 bytes.
        ASSERT_EQ(SizeofResource(m_module, found), 6 + count * sizeof(GroupIconEntry)) << group;
        const auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 3);
        for (WORD i = 0; i < count; ++i) {
            const GroupIconEntry& entry = entries[i];
            // A second group citing an already owned image fails here with both group numbers.
            auto [owner, fresh] = ownerOfImage.emplace(entry.id, group);
            EXPECT_TRUE(fresh) << "icons " << owner->second << " and " << group << " share image " << entry.id;
            HRSRC image = FindResourceW(m_module, MAKEINTRESOURCEW(entry.id), RT_ICON);
            ASSERT_NE(image, nullptr) << "icon " << group << " image " << entry.id;
            // Each image's stored size must equal the size its group entry records.
            EXPECT_EQ(SizeofResource(m_module, image), entry.bytes) << "icon " << group << " image " << entry.id;
        }
    }
    // Equal counts, with no shared images, leave no image outside every group.
    EXPECT_EQ(ownerOfImage.size(), distinct.size()) << "an icon image belongs to no icon";
}

}  // namespace
