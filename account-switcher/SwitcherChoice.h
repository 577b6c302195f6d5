#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// What the switcher's dialog shows and decides, apart from the window: row 0
// is "First logged" (no favourite), row i + 1 is account i.
class SwitcherChoice {
public:
    struct Actions {
        std::function<bool(const std::wstring& favourite)> writeFavourite;
        std::function<bool(HWND owner)> restartHost;
    };
    struct Row {
        std::wstring text;
        bool favourite;  // shows the marker image
    };

    SwitcherChoice(std::wstring savedFavourite, std::vector<std::wstring> accounts, Actions actions);

    std::vector<Row> Rows() const;
    // Whether OK is on while the given row is selected (-1: none).
    bool OkEnabledFor(int row) const;

    enum class Outcome { Close, StayOpen };
    // OK with the given row selected (-1: none): stores a changed favourite
    // and restarts the host. A favourite that cannot be stored is reported
    // and nothing else happens: the stored one stays, the host is left alone.
    Outcome Confirm(int row, HWND owner);

    const std::wstring& SavedFavourite() const { return m_saved; }

private:
    std::wstring FavouriteOfRow(int row) const;

    std::wstring m_saved;
    std::wstring m_current;
    std::vector<std::wstring> m_accounts;
    Actions m_actions;
};
