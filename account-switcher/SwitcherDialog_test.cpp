// The switcher's dialog under the test display, driven by its list's own
// messages; the dismisser ends its modal loop.
#include "SwitcherDialog.h"

#include <gtest/gtest.h>

#include "DialogDismisser.h"
#include "SeamFakes.h"
#include "SwitcherResources.h"

using winui::testing::DialogDismisser;

namespace {

// Records each favourite the choice writes and counts the restarts. Both callbacks return true, so
// every call reports success.
struct FakeActions {
    std::vector<std::wstring> written;
    int restarts = 0;
    SwitcherChoice Choice(const std::wstring& saved, std::vector<std::wstring> accounts) {
        return SwitcherChoice(saved, std::move(accounts),
                              {[this](const std::wstring& favourite) {
                                   written.push_back(favourite);
                                   return true;
                               },
                               [this](HWND) {
                                   ++restarts;
                                   return true;
                               }});
    }
};

// Index -1 applies the cleared state to every row; only then is the chosen row selected and
// focused. This leaves exactly one selected row, and each change raises the list's own change
// notifications.
void Select(HWND list, int row) {
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

struct ShownRow {
    std::wstring text;
    int image;
    bool operator==(const ShownRow&) const = default;
};

// For each row this reads the image of column 0 and the text of subitem 1. Text longer than the
// 256-character buffer comes back cut short.
std::vector<ShownRow> ShownRows(HWND list) {
    std::vector<ShownRow> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        wchar_t text[256] = {};
        LVITEMW item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        LVITEMW sub = {};
        sub.iSubItem = 1;
        sub.pszText = text;
        sub.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&sub));
        rows.push_back({text, item.iImage});
    }
    return rows;
}

// Three accounts give four rows. Row 0 is "First logged", followed by the accounts in order, so
// the favourite "bob." sits at row 2 and is the only row with image 0. OK is expected off at the
// start and on that row, and on for rows 3 and 0.
TEST(SwitcherDialogTest, OkIsOnlyOnForAnotherRowAndTheFavouriteCarriesTheMarker) {
    FakeActions actions;
    // A name outside ASCII, to check that wide text reaches the list unchanged.
    const std::wstring nonAnsi = L"\x0444\x0451\x0434\x043E\x0440";
    SwitcherDialog dialog(actions.Choice(L"bob.", {L"alice", L"bob.", nonAnsi}));
    bool okAtStart = true, okOnFavourite = true, okElsewhere = false, okOnFirstLogged = false;
    std::vector<ShownRow> rows;
    std::wstring title;
    DialogDismisser dismisser([&](HWND window) {
        const HWND ok = GetDlgItem(window, IDOK);
        const HWND list = GetDlgItem(window, IDC_ACCOUNTS);
        okAtStart = IsWindowEnabled(ok);
        rows = ShownRows(list);
        Select(list, 2);
        okOnFavourite = IsWindowEnabled(ok);
        Select(list, 3);
        okElsewhere = IsWindowEnabled(ok);
        Select(list, 0);
        okOnFirstLogged = IsWindowEnabled(ok);
        // Cancel ends the modal loop, so Run returns IDCANCEL and nothing is written.
        return DialogDismisser::Step::Command(IDCANCEL);
    });
    EXPECT_EQ(dialog.Run(), IDCANCEL);
    EXPECT_FALSE(dismisser.GaveUp());
    EXPECT_EQ(dismisser.Seen(), std::vector<std::wstring>{L"Kelvarin: Account Switcher"});
    EXPECT_FALSE(okAtStart);
    EXPECT_FALSE(okOnFavourite);
    EXPECT_TRUE(okElsewhere);
    EXPECT_TRUE(okOnFirstLogged);
    const std::vector<ShownRow> expected = {
        {L"First logged", I_IMAGENONE}, {L"alice", I_IMAGENONE}, {L"bob.", 0}, {nonAnsi, I_IMAGENONE}};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(actions.written.empty()) << "Cancel writes nothing";
}

TEST(SwitcherDialogTest, OkStoresTheChosenRowRestartsAndCloses) {
    testsupport::FakeMessageBoxes boxes;
    FakeActions actions;
    SwitcherDialog dialog(actions.Choice(L"alice", {L"alice", L"bob."}));
    DialogDismisser dismisser([&](HWND window) {
        Select(GetDlgItem(window, IDC_ACCOUNTS), 0);
        return DialogDismisser::Step::Command(IDOK);
    });
    EXPECT_EQ(dialog.Run(), IDOK);
    // Row 0, "First logged", is stored as an empty favourite.
    EXPECT_EQ(actions.written, std::vector<std::wstring>{L""});
    EXPECT_EQ(actions.restarts, 1);
    // Success shows no message box.
    EXPECT_TRUE(boxes.Calls().empty());
}

}  // namespace
