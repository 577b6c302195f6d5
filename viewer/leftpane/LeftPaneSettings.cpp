#include "LeftPaneSettings.h"

#include "GroupNames.h"
#include "SettingsKeys.h"
#include "SettingsValues.h"

namespace {

constexpr LeftPaneState kDefaults{};
// Every combination of the three panels' bits (Users 4, Calendar 2,
// Bookmarks 1); a value with any other bit set was not written by us.
constexpr int kAllPanels = 7;

// Anything but a finite number from 0 to 1 gives the default: text that is
// no number ("nan", "inf") would otherwise read as 0 and shrink the panel to
// its title, and a share outside 0 to 1 would put a bar outside the pane.
double ReadShare(IIniFile& ini, const wchar_t* key, const wchar_t* defaultText, double fallback) {
    const double share =
        settings::ParseFraction(ini.GetString(settings::NestedWindowParam::Section, key, defaultText), fallback);
    return settings::IsShare(share) ? share : fallback;
}

double SaneShare(double share, double fallback) { return settings::IsShare(share) ? share : fallback; }

}  // namespace

LeftPaneState LoadLeftPaneState(IIniFile& ini) {
    using namespace settings::NestedWindowParam;
    LeftPaneState state;
    state.shares.users = ReadShare(ini, TopPartSize, TopPartSizeDefault, kDefaults.shares.users);
    state.shares.calendar = ReadShare(ini, MiddlePartSize, MiddlePartSizeDefault, kDefaults.shares.calendar);
    state.shares.bookmarks = ReadShare(ini, BottomPartSize, BottomPartSizeDefault, kDefaults.shares.bookmarks);
    state.collapsedMask = settings::ParseIntegerWithin(ini.GetString(Section, PanesState, PanesStateDefault), 0,
                                                       kAllPanels, kDefaults.collapsedMask);
    return state;
}

void SaveLeftPaneState(IIniFile& ini, const LeftPaneState& state) {
    using namespace settings::NestedWindowParam;
    // Only values the next load takes as they are.
    ini.WriteString(Section, TopPartSize,
                    settings::FormatFraction(SaneShare(state.shares.users, kDefaults.shares.users)));
    ini.WriteString(Section, MiddlePartSize,
                    settings::FormatFraction(SaneShare(state.shares.calendar, kDefaults.shares.calendar)));
    ini.WriteString(Section, BottomPartSize,
                    settings::FormatFraction(SaneShare(state.shares.bookmarks, kDefaults.shares.bookmarks)));
    const int mask = state.collapsedMask & ~kAllPanels ? kDefaults.collapsedMask : state.collapsedMask;
    ini.WriteString(Section, PanesState, settings::FormatInteger(mask));
}

std::vector<std::wstring> LoadExpandedGroups(IIniFile& ini) {
    return SplitNames(ini.GetString(settings::UserListParam::Section, settings::UserListParam::ExpandedGroups, L""));
}

void SaveExpandedGroups(IIniFile& ini, const std::vector<std::wstring>& groups) {
    const std::wstring text = JoinNames(groups);
    if (text.empty()) {
        ini.DeleteSection(settings::UserListParam::Section);
    } else {
        ini.WriteString(settings::UserListParam::Section, settings::UserListParam::ExpandedGroups, text);
    }
}
