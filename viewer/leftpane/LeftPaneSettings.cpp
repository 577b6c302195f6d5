#include "LeftPaneSettings.h"

#include "GroupNames.h"
#include "SettingsKeys.h"
#include "SettingsValues.h"

namespace {

double ReadShare(IIniFile& ini, const wchar_t* key, const wchar_t* defaultText) {
    return settings::ParseFraction(ini.GetString(settings::NestedWindowParam::Section, key, defaultText), 0.0);
}

}  // namespace

LeftPaneState LoadLeftPaneState(IIniFile& ini) {
    using namespace settings::NestedWindowParam;
    LeftPaneState state;
    state.shares.users = ReadShare(ini, TopPartSize, TopPartSizeDefault);
    state.shares.calendar = ReadShare(ini, MiddlePartSize, MiddlePartSizeDefault);
    state.shares.bookmarks = ReadShare(ini, BottomPartSize, BottomPartSizeDefault);
    state.collapsedMask = settings::ParseInteger(ini.GetString(Section, PanesState, PanesStateDefault)) & 7;
    return state;
}

void SaveLeftPaneState(IIniFile& ini, const LeftPaneState& state) {
    using namespace settings::NestedWindowParam;
    ini.WriteString(Section, TopPartSize, settings::FormatFraction(state.shares.users));
    ini.WriteString(Section, MiddlePartSize, settings::FormatFraction(state.shares.calendar));
    ini.WriteString(Section, BottomPartSize, settings::FormatFraction(state.shares.bookmarks));
    ini.WriteString(Section, PanesState, settings::FormatInteger(state.collapsedMask));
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
