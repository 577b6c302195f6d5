/*
 * Decides which identities the window starts with and where the progress bar sits.
 */
#include "StartRules.h"


std::vector<std::wstring> UsersToShow(const std::vector<std::wstring>& identities, const std::wstring& ownIdentity) {
    std::vector<std::wstring> users;
    for (const std::wstring& identity : identities) {
        if (identity.empty()) continue;
        // The size test counts every entry, empty ones included. Example: {"me", "alice"} gives
        // {"alice"}.
        if (identities.size() > 1 && identity == ownIdentity) continue;
        users.push_back(identity);
    }
    return users;
}

RECT ProgressBarPlace(const RECT& statusClient) {
    // Example: a right edge of 600 gives a bar from 470 to 570, leaving 30 px at the edge.
    const int left = statusClient.right - 130;
    const int top = statusClient.top + 2;
    return RECT{left, top, left + 100, top + statusClient.bottom - 4};
}
