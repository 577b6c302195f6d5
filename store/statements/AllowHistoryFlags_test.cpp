#include "AllowHistoryFlags.h"

#include <gtest/gtest.h>

#include <map>

#include "FakeMessenger.h"
#include "IniFile.h"
#include "SettingsKeys.h"
#include "SkypeInfo.h"
#include "StoreTestSupport.h"
#include "TempDir.h"

namespace {

using namespace fakemessenger;

constexpr wchar_t kGroup[] = L"#me/$alice;d'art";

// A settings file in memory that records the defaults it was asked with.
class FakeSettings : public IIniFile {
public:
    explicit FakeSettings(std::map<std::wstring, std::wstring> allowHistory) : m_values(std::move(allowHistory)) {}
    std::wstring GetString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue) override {
        EXPECT_EQ(section, L"AllowHistory");
        defaults[key] = defaultValue;
        auto found = m_values.find(key);
        return found == m_values.end() ? defaultValue : found->second;
    }
    int WriteString(const std::wstring&, const std::wstring&, const std::wstring&) override { return 0; }
    int DeleteSection(const std::wstring&) override { return 0; }

    std::map<std::wstring, std::wstring> defaults;

private:
    std::map<std::wstring, std::wstring> m_values;
};

// Cached flags after LoadNames on the populated history: alice on, bob off
// (stored), carol and me on (new); the conversations alice, bob, carol and
// the group, which has no flag.
class AllowHistoryFlagsTest : public testing::Test {
protected:
    void SetUp() override { m_info.LoadNames(); }

    statementstest::OpenedHistory m_history;
    Ptr<FakeSkype> m_skype = MakeSkype(L"me");
    SkypeInfo m_info{m_skype.Get()};
    AllowHistoryFlags m_flags{m_info};
};

TEST_F(AllowHistoryFlagsTest, LoadKeepsTheCachedFlagWhereTheFileSaysNothing) {
    FakeSettings settings({{L"alice", L"0"}, {L"carol", L"yes"}, {kGroup, L"0"}, {L"me", L"0"}});
    m_flags.Load(settings);
    // bob has no key: the cached "0" is the default, not "1".
    EXPECT_EQ(settings.defaults, (std::map<std::wstring, std::wstring>{
                                     {L"alice", L"1"}, {L"bob", L"0"}, {L"carol", L"1"}}));
    EXPECT_EQ(m_info.AllowFlags(), (AllowMap{{L"alice", false}, {L"bob", false}, {L"carol", false}, {L"me", true}}))
        << "only cached conversations are read; me is no conversation with messages";
    EXPECT_TRUE(m_flags.IsAllowed(kGroup)) << "an identity without a flag gets none";
}

TEST_F(AllowHistoryFlagsTest, LoadReadsTheApplicationSettingsFile) {
    testsupport::TempDir folder;
    IniFile(IniFile::PluginSettings, folder.Path())
        .WriteString(settings::HistoryApplication::Section, settings::HistoryApplication::SettingsPath, folder.Path());
    IniFile file(IniFile::ApplicationSettings, L"");
    file.WriteString(settings::AllowHistory::Section, L"alice", L"0");
    m_flags.Load(file);
    ForgetPluginSettingsPath();
    EXPECT_FALSE(m_flags.IsAllowed(L"alice"));
    EXPECT_FALSE(m_flags.IsAllowed(L"bob"));
    EXPECT_TRUE(m_flags.IsAllowed(L"carol"));
}

TEST_F(AllowHistoryFlagsTest, QueriesAndChanges) {
    EXPECT_TRUE(m_flags.IsAllowed(L"alice"));
    EXPECT_FALSE(m_flags.IsAllowed(L"bob"));
    EXPECT_TRUE(m_flags.IsAllowed(L"never seen"));

    EXPECT_EQ(m_flags.SetAllowed(L"bob", true), 0);
    EXPECT_EQ(m_flags.SetAllowed(L"alice", false), 0);
    // No cached flag (someone who wrote without being a contact, mallory who
    // is no longer authorised): the choice is saved and cached all the same.
    EXPECT_EQ(m_flags.SetAllowed(L"stranger", false), 0);
    EXPECT_EQ(m_flags.SetAllowed(L"mallory", false), 0);
    EXPECT_TRUE(m_flags.IsAllowed(L"bob"));
    EXPECT_FALSE(m_flags.IsAllowed(L"stranger"));
    EXPECT_FALSE(m_flags.IsAllowed(L"mallory"));
    EXPECT_EQ(m_history.Rows(L"select name, is_allowed from UsersAllowHistory order by name"),
              (testsupport::HistoryRows{{L"alice", L"0"}, {L"bob", L"1"}, {L"mallory", L"0"}, {L"stranger", L"0"}}));

    AllowMap changes{{L"earlier", true}};
    m_flags.CollectChanges({{L"alice", true}, {L"bob", true}, {L"carol", true}, {L"stranger", false}}, changes);
    EXPECT_EQ(changes, (AllowMap{{L"earlier", true}, {L"alice", false}, {L"mallory", false}}));

    // Read again, the names keep what the user chose.
    m_info.LoadNames();
    EXPECT_FALSE(m_flags.IsAllowed(L"stranger"));
    EXPECT_FALSE(m_flags.IsAllowed(L"mallory"));
}

TEST_F(AllowHistoryFlagsTest, AnIdentityTheReferenceLacksIsComparedWithTheFlagItStartedWith) {
    // The reference was copied before carol's and me's names were read.
    const AllowMap reference{{L"alice", true}, {L"bob", false}};
    m_info.ReplaceAllowFlag(L"carol", false);
    AllowMap changes;
    m_flags.CollectChanges(reference, changes);
    EXPECT_EQ(changes, (AllowMap{{L"carol", false}})) << "me kept the flag it started with";
}

}  // namespace
