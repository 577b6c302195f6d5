/*
 * Drives the account switcher from start to finish: it starts the switcher, selects the second
 * account's row and presses OK. It then checks that the switcher exits without asking anything,
 * the old host ends, the registry favourite names that account, and a restarted host writes that
 * account's history. Each check polls until it holds or fails with the text naming what was
 * awaited. The new host is adopted into run.host so later steps follow it.
 */
#include "SwitchSteps.h"

#include "HistoryDb.h"
#include "RemoteListView.h"
#include "StepFailure.h"
#include "Tray.h"
#include "Wait.h"
#include "WindowMessages.h"

namespace e2e {

namespace {

constexpr int kAccountsList = 1000;  // the switcher's list of accounts

// Empty when the value is missing or cannot be read, so a failed read shows up as a mismatch in
// the check after OK.
std::wstring FavouriteProfile() {
    wchar_t value[1024] = {};
    // RegGetValueW takes the buffer size in bytes, not characters.
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Vornel\\Kelvarin\\CommonSettings", L"FavoriteProfile",
                     RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return value;
}

}  // namespace

void SwitchAccounts(Run& run) {
    const std::wstring second = L"second.user";
    HANDLE switcher = run.processes.Start(run.bin + L"Flipstel.exe", run.bin);
    HWND dialog = nullptr;
    WaitUntil("the account switcher's dialog", kUiMs, [&] {
        dialog = desktop::DialogOf(GetProcessId(switcher));
        return dialog && GetDlgItem(dialog, kAccountsList);
    });
    RemoteListView accounts(GetDlgItem(dialog, kAccountsList));
    int row = -1;
    WaitUntil("the account " + Narrow(second) + " in the switcher's list", kUiMs, [&] {
        for (int i = 0; i < accounts.Count(); ++i) {
            // The row found persists across polls; with duplicate names the last match in column 1
            // wins.
            if (accounts.Text(i, 1) == second) row = i;
        }
        return row >= 0;
    });
    accounts.Select(row);
    WaitUntil("OK enabled for a new favourite", kUiMs, [&] { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; });
    run.screenshots.Take(L"10-switch-accounts-dialog");
    desktop::PressButton(dialog, IDOK);

    // The switcher closes the tray window, the host ends, a new one starts.
    WaitUntil("the account switcher ending after OK", 30000, [&] {
        // Any other dialog of the switcher is a question box: fail at once with its text rather
        // than wait out the 30 seconds.
        if (HWND box = desktop::DialogOf(GetProcessId(switcher), nullptr, dialog))
            throw StepFailure("the switcher asked: \"" + Narrow(desktop::StaticTexts(box)) + "\"");
        return WaitForSingleObject(switcher, 0) == WAIT_OBJECT_0;
    });
    WaitForExit("the first host ending when the switcher closed its tray window", run.host, 10000);
    if (FavouriteProfile() != second)
        throw StepFailure("the favourite in the registry is \"" + Narrow(FavouriteProfile()) + "\"");

    HWND tray = nullptr;
    WaitUntil("the restarted host's tray window", 30000, [&] { return (tray = TrayWindow()) != nullptr; });
    // Later steps, including their exit waits, now work on the restarted process.
    run.host = run.processes.Adopt(desktop::ProcessOf(tray));
    const std::wstring history = run.messenger.AccountFolder("second.user") + L"Kelvarin\\tovralin.db";
    WaitUntil("the second account's message in " + Narrow(history), 30000, [&] {
        if (GetFileAttributesW(history.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        // The file can exist before the query can read it; any query error counts as not yet.
        try {
            return testsupport::QueryHistoryValue(history, L"select count(*) from Messages") == L"1";
        } catch (const std::exception&) {
            return false;
        }
    });
}

}  // namespace e2e
