// The plug-in object with its own history window port, on a made-up
// account with a schema-18 history, the window replaced by a recording
// stand-in; %APPDATA% is set inside the process.
#include "PluginObjectMaker.h"

#include <gtest/gtest.h>

#include "EventSourceSkype.h"
#include "FakeHistoryWindow.h"
#include "HistoryDb.h"
#include "SkypeInfo.h"
#include "TempDir.h"
#include "TestAppData.h"

namespace {

using Calls = std::vector<std::wstring>;

// Each test gets a temporary app-data folder with a schema-18 history holding the users me and
// anna, an account named me, and parts that point at the recording window and at the bin folder
// for the store's library.
class PluginObjectMakerTest : public testing::Test {
protected:
    PluginObjectMakerTest() {
        const std::wstring history = m_appData.Account() + L"Kelvarin\\tovralin.db";
        testsupport::CreateHistoryDb(history, 18);
        testsupport::ExecuteHistorySql(history, L"insert into Users (skype_id, name, displayname, isauthorized) values "
                                                L"(1, 'me', 'Me', 1), (2, 'anna', 'Anna', 1)");
        m_account = plugintest::MakeEventSourceSkype(L"me", m_appData.Account() + L"main.db");
        m_parts.window = &m_window;
        m_parts.moduleFolder = std::wstring(KELVARIN_BIN_DIR) + L"\\";
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    // COM is uninitialised before the account is released, the reverse of the constructor's order.
    ~PluginObjectMakerTest() override {
        CoUninitialize();
        m_account.Reset();
    }

    testsupport::TempDir m_dir;
    plugintest::TestAppData m_appData{m_dir.Path()};
    fakemessenger::Ptr<plugintest::EventSourceSkype> m_account;
    // Members are destroyed in reverse order: the window before the account, and the temporary
    // folder last, after everything that may hold its files.
    plugintest::FakeHistoryWindow m_window;
    PluginObjectParts m_parts;
};

TEST_F(PluginObjectMakerTest, TheWindowStartsWithTheObjectsCachesAndClosesBeforeTheyGo) {
    auto object = MakePluginObjectWithPort(m_account.Get(), m_parts);
    ASSERT_TRUE(object);
    object->OpenHistory({L"anna"});
    const std::vector<HistoryWindowStart> starts = m_window.Starts();
    ASSERT_EQ(starts.size(), 1u);
    const HistoryWindowStart& start = starts.front();
    EXPECT_EQ(start.ownIdentity, L"me");
    EXPECT_EQ(start.identities, Calls{L"anna"});
    ASSERT_TRUE(start.names && start.cache && start.flags);
    // The name cache answers with the display name from the Users table.
    EXPECT_EQ(start.names->GetDisplayName(L"anna"), L"Anna") << "names read once the store was open";
    EXPECT_TRUE(start.services.runOptions && start.services.runImport && start.services.exportRows &&
                start.services.exportPeriod);
    // Still open: the window thread waits until a close request.
    EXPECT_TRUE(m_window.IsOpen());

    // Dropping the object destroys the Quennel before its port, so the close request reaches the
    // window while the port still exists.
    object.reset();
    // One close request: the window had ended before its caches went.
    EXPECT_EQ(m_window.Calls(), (Calls{L"start", L"close"}));
    EXPECT_FALSE(m_window.IsOpen());
}

TEST_F(PluginObjectMakerTest, NoWindowNoObject) {
    m_parts.window = nullptr;
    EXPECT_FALSE(MakePluginObjectWithPort(m_account.Get(), m_parts));
}

}  // namespace
