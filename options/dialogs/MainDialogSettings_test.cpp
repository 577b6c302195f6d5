#include "MainDialogSettings.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <functional>

#include "CBrowseFolderButton.h"
#include "ColorAttributes.h"
#include "DialogDismisser.h"
#include "FailingWrites.h"
#include "FakeMessenger.h"
#include "HistoryDb.h"
#include "IniFile.h"
#include "Nardwell.h"
#include "OptionsCommand.h"
#include "OptionsResources.h"
#include "PaletteLayout.h"
#include "SeamFakes.h"
#include "SettingsKeys.h"
#include "SkypeInfo.h"
#include "StoreAndWatcher.h"
#include "StorePaths.h"
#include "TempDir.h"
#include "TestWindows.h"
#include "UiTesting.h"
#include "WindowMessages.h"

namespace {

using testsupport::ReadFileBytes;
using winui::testing::DialogDismisser;

// The settings file inside the settings folder; tests read it in Old and in New.
const std::wstring kIni = L"HistoryApplicationSettings.ini";

// The page of the Options dialog that holds control `id`.
HWND PageWith(HWND dialog, int id) {
    // Pages are child dialogs of the standard dialog class, so the search walks those children and
    // returns the first one holding the control.
    for (HWND child = FindWindowExW(dialog, nullptr, L"#32770", nullptr); child;
         child = FindWindowExW(dialog, child, L"#32770", nullptr))
        if (GetDlgItem(child, id)) return child;
    return nullptr;
}

void Click(HWND page, int id) {
    // Sends the page the notification a button click would, with no mouse or key input; the browse
    // test counts on this not being a mouse press.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// A history in "Old" with two contacts sharing a display name, its settings
// named by PluginSettings.ini, the store open, the name cache loaded, and a
// shown history window standing in, recording the plug-in's messages.
class OptionsDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // Clears the remembered settings path so that the plug-in settings written next are read
        // afresh.
        ForgetPluginSettingsPath();
        CreateDirectoryW(oldFolder.c_str(), nullptr);
        // The plug-in settings point the application settings at Old, and the DB path stored there
        // points at Old too.
        IniFile(IniFile::PluginSettings, root.Path())
            .WriteString(settings::HistoryApplication::Section, settings::HistoryApplication::SettingsPath, oldFolder);
        IniFile(IniFile::ApplicationSettings, L"").WriteString(settings::DB::Section, settings::DB::Path, oldFolder);
        testsupport::CreateHistoryDb(oldFolder + L"tovralin.db", 18);
        // anna.k and anna.m share the display name Anna, and only anna.m starts as not allowed,
        // which the permission tests count on.
        testsupport::ExecuteHistorySql(
            oldFolder + L"tovralin.db",
            L"insert into Users (skype_id, name, displayname, isauthorized) values "
            L"(1, 'me', 'Me', 1), (2, 'anna.k', 'Anna', 1), (3, 'anna.m', 'Anna', 1);"
            L"insert into UsersAllowHistory (name, is_allowed) values ('me', 1), ('anna.k', 1), ('anna.m', 0)");
        CheckSqliteLibrary(std::wstring(KELVARIN_BIN_DIR) + L"\\");
        ASSERT_TRUE(PluginHistoryStore().Open(oldFolder + L"tovralin.db"));
        info.LoadNames();
        IniFile file(IniFile::ApplicationSettings, L"");
        styles.Load(file);
        // This message gets a handler answering 0 before the window is created.
        window.map.On(WM_USER + 100, [](winui::Message&) -> LRESULT { return 0; });
        ASSERT_TRUE(window.CreateTopLevel(L"history window", L"KelvarinOptionsTestWindow"));
        ShowWindow(window.Handle(), SW_SHOW);
        // The recorder keeps every message from WM_USER up to WM_APP and returns false so normal
        // handling still runs.
        window.map.Chain([this](winui::Message& m) {
            if (m.message >= WM_USER && m.message < WM_APP) messages.push_back(m.message);
            return false;
        });
    }
    void TearDown() override {
        // Undoes the store and the remembered path so that the next test starts from its own.
        UnLoadNardwell();
        ForgetPluginSettingsPath();
    }

    // Runs the dialog; `act` gets it once it is up and answers the button
    // that ends it.
    INT_PTR Run(std::function<int(HWND dialog)> act) {
        DialogDismisser dismisser([&](HWND dialog) {
            // Waiting for the page with the folder edit means the pages are created and loaded
            // before `act` runs.
            if (!PageWith(dialog, IDC_FOLDER_EDIT)) return DialogDismisser::Step::Wait();
            return DialogDismisser::Step::Command(act(dialog));
        });
        MainDialogSettings dialog(&styles, &info);
        const INT_PTR result = dialog.Run(window.Handle());
        EXPECT_FALSE(dismisser.GaveUp());
        return result;
    }

    std::vector<UINT> Reloads() const {
        std::vector<UINT> reloads;
        // Everything recorded except the import message.
        for (UINT message : messages)
            if (message != wm::WM_IMPORT_HISTORY) reloads.push_back(message);
        return reloads;
    }

    testsupport::TempDir root;
    const std::wstring oldFolder = root.Path() + L"Old\\";
    fakemessenger::Ptr<fakemessenger::FakeSkype> account = fakemessenger::MakeSkype(L"me");
    SkypeInfo info{account.Get()};
    ColorAttributes styles;
    winui::testing::MapWindow window;
    std::vector<UINT> messages;
    testsupport::FakeMessageBoxes boxes;
};

// What OK after an import must send, in this order.
const std::vector<UINT> kReloads = {wm::WM_KEEP_CURRENT_CONVERSATION, wm::WM_CLEAR_CACHE, wm::WM_RELOAD_USERS,
                                    wm::WM_UPDATE_HISTORY, wm::WM_AFTER_DELETE, wm::WM_ROWS_CHANGED};

TEST_F(OptionsDialogTest, CancelWritesNothing) {
    // Page changes that are then cancelled must leave the file byte for byte as it was and send no
    // message.
    const std::string before = ReadFileBytes(oldFolder + kIni);
    EXPECT_EQ(Run([](HWND dialog) {
                  HWND page = PageWith(dialog, IDC_FOLDER_EDIT);
                  Click(page, IDC_CHECK_UPDATES);
                  CheckDlgButton(page, IDC_CHECK_UPDATES, BST_UNCHECKED);
                  CheckDlgButton(page, IDC_SHOW_DELETE_WARNING, BST_UNCHECKED);
                  return IDCANCEL;
              }),
              2);
    EXPECT_EQ(ReadFileBytes(oldFolder + kIni), before);
    EXPECT_TRUE(messages.empty());
}

TEST_F(OptionsDialogTest, ImportThenOkReloadsTheWindowAndCancelDoesNot) {
    for (int button : {IDOK, IDCANCEL}) {
        messages.clear();
        Run([&](HWND dialog) {
            // Import sends WM_IMPORT_HISTORY at once; the reload messages follow only on OK, and
            // the history stays in Old either way.
            Click(PageWith(dialog, IDC_FOLDER_EDIT), IDC_IMPORT);
            return button;
        });
        std::vector<UINT> expected = {wm::WM_IMPORT_HISTORY};
        if (button == IDOK) expected.insert(expected.end(), kReloads.begin(), kReloads.end());
        EXPECT_EQ(messages, expected) << button;
        EXPECT_EQ(GetDbPath(), oldFolder + L"tovralin.db");
    }
}

TEST_F(OptionsDialogTest, OkSavesTheStylesBeforeTheSettingsMove) {
    const std::wstring newFolder = root.Path() + L"New\\";
    // Moving to New must move the history and the settings file there. The moved file must hold
    // both the styles and the Options page's values, with no message box.
    EXPECT_EQ(Run([&](HWND dialog) {
                  SetDlgItemTextW(PageWith(dialog, IDC_FOLDER_EDIT), IDC_FOLDER_EDIT, newFolder.c_str());
                  CheckDlgButton(PageWith(dialog, IDC_FOLDER_EDIT), IDC_CHECK_UPDATES, BST_UNCHECKED);
                  CheckDlgButton(PageWith(dialog, IDC_FOLDER_EDIT), IDC_SHOW_DELETE_WARNING, BST_UNCHECKED);
                  return IDOK;
              }),
              1);
    EXPECT_EQ(GetDbPath(), newFolder + L"tovralin.db");
    IniFile moved(IniFile::ApplicationSettings, L"");
    EXPECT_EQ(moved.Path(), newFolder + kIni);
    // Finding style 4 in the moved file shows the grid page's save reached the new location.
    EXPECT_EQ(moved.GetString(L"Incoming message", settings::Style::BackGroundColour, L""),
              std::to_wstring(styles.At(4).background));
    EXPECT_EQ(moved.GetString(settings::Update::Section, settings::Update::CheckUpdates, L""), L"0");
    EXPECT_EQ(moved.GetString(settings::RemoveMessage::Section, settings::RemoveMessage::Show, L""), L"0");
    EXPECT_EQ(moved.GetString(settings::DB::Section, settings::DB::Path, L""), newFolder);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(OptionsDialogTest, ContactsSharingADisplayNameKeepTheirOwnFlags) {
    Run([](HWND dialog) {
        HWND list = GetDlgItem(PageWith(dialog, IDC_USER_LIST), IDC_USER_LIST);
        // Flip both "Anna" rows: each must reach its own contact.
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            wchar_t text[64] = {};
            ListView_GetItemText(list, row, 0, text, 64);
            if (std::wstring(text) == L"Anna")
                ListView_SetCheckState(list, row, !ListView_GetCheckState(list, row));
        }
        return IDOK;
    });
    // anna.k goes from allowed to not and anna.m the reverse, while the untouched contact keeps
    // its flag: each row reaches its own contact, not its display name.
    EXPECT_EQ(info.AllowFlag(L"anna.k"), std::optional<bool>(false));
    EXPECT_EQ(info.AllowFlag(L"anna.m"), std::optional<bool>(true));
    EXPECT_EQ(info.AllowFlag(L"me"), std::optional<bool>(true));
}

TEST_F(OptionsDialogTest, AnOverlongFolderKeepsTheDialogOpenOnTheEdit) {
    bool stayedOpen = false;
    HWND focused = nullptr, edit = nullptr;
    EXPECT_EQ(Run([&](HWND dialog) {
                  HWND page = PageWith(dialog, IDC_FOLDER_EDIT);
                  edit = GetDlgItem(page, IDC_FOLDER_EDIT);
                  // "C:\" plus 300 letters makes a 303-character path, and the warning must
                  // contain 259.
                  SetWindowTextW(edit, (L"C:\\" + std::wstring(300, L'a')).c_str());
                  // OK is sent from inside the callback so the dialog can be checked while it is
                  // still up; the callback then cancels.
                  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                  stayedOpen = IsWindow(dialog) && IsWindowVisible(page);
                  focused = GetFocus();
                  return IDCANCEL;
              }),
              2);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(focused, edit);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.find(L"259"), std::wstring::npos);
    // Nothing moved: the history and the plug-in settings still point at Old.
    EXPECT_EQ(GetDbPath(), oldFolder + L"tovralin.db");
    EXPECT_EQ(IniFile(IniFile::PluginSettings, L"").GetString(settings::HistoryApplication::Section,
                                                              settings::HistoryApplication::SettingsPath, L""),
              oldFolder);
}

}  // namespace

namespace {

TEST_F(OptionsDialogTest, TheBrowseButtonOpensTheBrowserOnlyForAMousePress) {
    struct Row {
        std::wstring picked;
        std::wstring shown;
    } rows[] = {{L"C:\\Picked", L"C:\\Picked\\"}, {L"D:\\", L"D:\\"}};
    std::vector<std::wstring> shown;
    int browsed = 0;
    size_t next = 0;
    // The handler answers the row chosen by `next`, which the loop below sets before each press;
    // the owner must be a real window.
    seams::SetFolderBrowser([&](HWND owner) -> std::optional<std::wstring> {
        ++browsed;
        EXPECT_NE(owner, nullptr);
        return rows[next].picked;
    });
    Run([&](HWND dialog) {
        HWND page = PageWith(dialog, IDC_FOLDER_EDIT);
        HWND button = GetDlgItem(page, IDC_BROWSE_FOLDER);
        // Space pressed and released on the focused button: a click, but no
        // mouse press.
        SetFocus(button);
        SendMessageW(button, WM_KEYDOWN, VK_SPACE, 0);
        SendMessageW(button, WM_KEYUP, VK_SPACE, 0);
        // Neither Space nor a BN_CLICKED notification may open the browser.
        Click(page, IDC_BROWSE_FOLDER);
        EXPECT_EQ(browsed, 0) << "opened without a mouse press";
        for (next = 0; next < 2; ++next) {
            // Each press runs the handler once and writes into the edit at once, so the text can
            // be read right after.
            SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            shown.push_back(winui::testing::DialogItemText(page, IDC_FOLDER_EDIT));
        }
        return IDCANCEL;
    });
    // Puts the shell's browser back for the tests that follow.
    seams::SetFolderBrowser(nullptr);
    EXPECT_EQ(browsed, 2);
    EXPECT_EQ(shown, (std::vector<std::wstring>{rows[0].shown, rows[1].shown}));
}

}  // namespace

namespace {

TEST_F(OptionsDialogTest, TheOptionsCommandStoresAndAnswersChangedPermissionsAndReloadsTheStyles) {
    const COLORREF before = styles.At(0).textColour;
    const COLORREF picked = palette::kColours[3].colour;
    // Cancel runs first, so the OK pass starts from unchanged permissions and styles.
    for (int button : {IDCANCEL, IDOK}) {
        DialogDismisser dismisser([&](HWND dialog) {
            HWND users = PageWith(dialog, IDC_USER_LIST);
            HWND grid = PageWith(dialog, IDC_STYLE_LIST);
            // Waits until both the user list and the style page exist.
            if (!users || !grid) return DialogDismisser::Step::Wait();
            HWND list = GetDlgItem(users, IDC_USER_LIST);
            for (int row = 0; row < ListView_GetItemCount(list); ++row) ListView_SetCheckState(list, row, FALSE);
            // A new text colour for the first style, picked with the keys the
            // palette reads from the queue.
            HWND colour = GetDlgItem(grid, IDC_TEXT_COLOUR);
            for (int step = 0; step < 4; ++step) PostMessageW(colour, WM_KEYDOWN, VK_RIGHT, 0);
            PostMessageW(colour, WM_KEYDOWN, VK_RETURN, 0);
            // The click opens the palette, which reads the posted keys: four Right presses and
            // Return must pick the table's fourth colour.
            Click(grid, IDC_TEXT_COLOUR);
            return DialogDismisser::Step::Command(button);
        });
        const OptionsOutcome outcome = ShowOptionsDialog(window.Handle(), styles, info);
        EXPECT_EQ(outcome.result, button == IDOK ? 1 : 2);
        // Every row unchecked: the two that were allowed changed (anna.m was
        // not); the window redraws what the map names.
        EXPECT_EQ(outcome.changed, button == IDOK ? (AllowMap{{L"anna.k", false}, {L"me", false}}) : AllowMap{})
            << button;
        // On OK the unchecked anna.k must read 0 in the history; on Cancel it is still 1.
        const std::wstring stored = testsupport::QueryHistoryValue(
            oldFolder + L"tovralin.db", L"select is_allowed from UsersAllowHistory where name = 'anna.k'");
        EXPECT_EQ(stored, button == IDOK ? L"0" : L"1") << button;
        EXPECT_EQ(styles.At(0).textColour, button == IDOK ? picked : before) << button;
    }
}

// On a history that cannot be written the changed permissions are told, put
// back as stored, and not answered as changed (the window would redraw or
// store them).
TEST_F(OptionsDialogTest, PermissionsThatCannotBeStoredAreToldAndPutBack) {
    // Unloaded first so that the store opened again below works under the failing writes.
    UnLoadNardwell();
    testsupport::FailingWrites failing("tovralin.db", testsupport::FailingWrites::Trouble::DiskFull);
    ASSERT_TRUE(PluginHistoryStore().Open(oldFolder + L"tovralin.db"));
    // The flags before the change, which must be back after the failed save.
    const AllowMap stored = info.AllowFlags();
    const std::size_t before = boxes.Calls().size();
    DialogDismisser dismisser([&](HWND dialog) {
        HWND users = PageWith(dialog, IDC_USER_LIST);
        if (!users) return DialogDismisser::Step::Wait();
        HWND list = GetDlgItem(users, IDC_USER_LIST);
        for (int row = 0; row < ListView_GetItemCount(list); ++row) ListView_SetCheckState(list, row, FALSE);
        return DialogDismisser::Step::Command(IDOK);
    });
    const OptionsOutcome outcome = ShowOptionsDialog(window.Handle(), styles, info);
    UnLoadNardwell();
    EXPECT_EQ(outcome.result, 1);
    // Nothing counts as changed, the flags are put back, and the history rows are as they started.
    EXPECT_TRUE(outcome.changed.empty());
    EXPECT_EQ(info.AllowFlags(), stored);
    EXPECT_EQ(testsupport::QueryHistoryValue(oldFolder + L"tovralin.db",
                                             L"select group_concat(name || '=' || is_allowed, ' ') from "
                                             L"(select * from UsersAllowHistory order by name)"),
              L"anna.k=1 anna.m=0 me=1");
    const auto calls = boxes.Calls();
    // Exactly one new message box, with the plug-in's caption and the disk-full text.
    ASSERT_EQ(calls.size(), before + 1) << "the user was not told";
    EXPECT_EQ(calls.back().caption, L"Kelvarin");
    EXPECT_NE(calls.back().text.find(L"cannot be written: there is no space left on the disk.\n\nNone of the history "
                                     L"permissions you changed was saved."),
              std::wstring::npos)
        << calls.back().text;
}

}  // namespace
