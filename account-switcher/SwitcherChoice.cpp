/*
 * Holds what the switcher's dialog shows and decides: the stored favourite, the favourite chosen
 * in this session, and the accounts. Writing the favourite and restarting the host are passed in
 * as actions, so they can be replaced. An empty favourite stands for "First logged". Rows and
 * OkEnabledFor only read this state; Confirm writes the favourite, restarts the host, and reports
 * failures in message boxes.
 */
#include "SwitcherChoice.h"

#include "WindowMessages.h"
#include "Seams.h"

namespace {

constexpr const wchar_t* kApplicationName = L"Kelvarin";
constexpr const wchar_t* kFirstLogged = L"First logged";

std::wstring Shown(const std::wstring& favourite) { return favourite.empty() ? kFirstLogged : favourite; }

}  // namespace

SwitcherChoice::SwitcherChoice(std::wstring savedFavourite, std::vector<std::wstring> accounts, Actions actions)
    : m_saved(std::move(savedFavourite)),
      m_current(m_saved),
      m_accounts(std::move(accounts)),
      m_actions(std::move(actions)) {}

std::vector<SwitcherChoice::Row> SwitcherChoice::Rows() const {
    std::vector<Row> rows;
    rows.push_back({kFirstLogged, m_current.empty()});
    for (const std::wstring& account : m_accounts) rows.push_back({account, account == m_current});
    return rows;
}

std::wstring SwitcherChoice::FavouriteOfRow(int row) const {
    // at() throws past the last account, so callers check the range first. Row 0, and any negative
    // row, maps to the empty favourite.
    return row <= 0 ? std::wstring() : m_accounts.at(static_cast<std::size_t>(row - 1));
}

bool SwitcherChoice::OkEnabledFor(int row) const {
    if (row < 0 || row > static_cast<int>(m_accounts.size())) return false;
    return FavouriteOfRow(row) != m_saved;
}

SwitcherChoice::Outcome SwitcherChoice::Confirm(int row, HWND owner) {
    // A row of -1 skips the write and leaves m_current as it was. Normally that equals m_saved, so
    // Confirm just closes.
    if (row >= 0 && row <= static_cast<int>(m_accounts.size())) {
        const std::wstring chosen = FavouriteOfRow(row);
        if (!m_actions.writeFavourite(chosen)) {
            seams::ShowMessageBox(owner,
                                  L"The favorite account could not be saved.\r\n\r\nFavorite Account : " +
                                      Shown(m_saved) + L"\r\n",
                                  kApplicationName, MB_OK | MB_ICONERROR);
            // m_current is not updated, so the marker and the OK state stay as they were before
            // this attempt.
            return Outcome::StayOpen;
        }
        m_current = chosen;
    }
    // The host is restarted only for a real change. m_saved follows m_current even when the
    // restart fails, because the write itself succeeded.
    if (m_current != m_saved) {
        if (!m_actions.restartHost(owner)) {
            seams::ShowMessageBox(owner,
                                  L"To apply new settings, please restart your computer now.\r\n\r\n"
                                  L"Prev Favorite Account : " +
                                      Shown(m_saved) + L"\r\nNew Favorite Account : " + Shown(m_current) + L"\r\n",
                                  kApplicationName, MB_OK | MB_ICONINFORMATION);
        }
        m_saved = m_current;
    }
    return Outcome::Close;
}
