#include "LeftPaneSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// Settings in memory, recording deleted sections.
class MemoryIniFile : public IIniFile {
public:
    std::wstring GetString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue) override {
        auto it = values.find({section, key});
        return it == values.end() ? defaultValue : it->second;
    }
    int WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value) override {
        values[{section, key}] = value;
        return 1;
    }
    int DeleteSection(const std::wstring& section) override {
        for (auto it = values.begin(); it != values.end();) it = it->first.first == section ? values.erase(it) : ++it;
        deleted.push_back(section);
        return 1;
    }
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> values;
    std::vector<std::wstring> deleted;
};

TEST(LeftPaneSettingsTest, SharesAndStateRoundTripWithDefaultsAndBadText) {
    MemoryIniFile ini;
    LeftPaneState fresh = LoadLeftPaneState(ini);
    EXPECT_DOUBLE_EQ(fresh.shares.users, 0.6);
    EXPECT_DOUBLE_EQ(fresh.shares.calendar, 0.4);
    EXPECT_DOUBLE_EQ(fresh.shares.bookmarks, 0.1);
    EXPECT_EQ(fresh.collapsedMask, 0);

    SaveLeftPaneState(ini, LeftPaneState{{0.6, 0.35, 0.125}, 5});
    EXPECT_EQ((ini.values[{L"NestedWindowParam", L"TopPartSize"}]), L"0.6");
    EXPECT_EQ((ini.values[{L"NestedWindowParam", L"PanesState"}]), L"5");
    const LeftPaneState back = LoadLeftPaneState(ini);
    EXPECT_DOUBLE_EQ(back.shares.users, 0.6);
    EXPECT_DOUBLE_EQ(back.shares.calendar, 0.35);
    EXPECT_DOUBLE_EQ(back.shares.bookmarks, 0.125);
    EXPECT_EQ(back.collapsedMask, 5);

    ini.values[{L"NestedWindowParam", L"MiddlePartSize"}] = L"wide";
    ini.values[{L"NestedWindowParam", L"PanesState"}] = L"12";
    const LeftPaneState bad = LoadLeftPaneState(ini);
    EXPECT_EQ(bad.shares.calendar, 0.0) << "text that does not parse reads as 0";
    EXPECT_EQ(bad.collapsedMask, 4) << "only the three panel bits count";
}

TEST(LeftPaneSettingsTest, OpenGroupsAreStoredAndNoOpenGroupDeletesTheSection) {
    MemoryIniFile ini;
    EXPECT_TRUE(LoadExpandedGroups(ini).empty());
    SaveExpandedGroups(ini, {L"Recent Users", L"Friends"});
    EXPECT_EQ((ini.values[{L"UserListParam", L"ExpandedGroups"}]), L"Recent Users!Friends!");
    EXPECT_EQ(LoadExpandedGroups(ini), (std::vector<std::wstring>{L"Recent Users", L"Friends"}));

    SaveExpandedGroups(ini, {});
    EXPECT_EQ(ini.deleted, std::vector<std::wstring>{L"UserListParam"});
    EXPECT_TRUE(ini.values.empty());
}

}  // namespace
