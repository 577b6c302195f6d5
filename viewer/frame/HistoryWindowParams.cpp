#include "HistoryWindowParams.h"

#include "SettingsKeys.h"
#include "SettingsValues.h"

namespace keys = settings::HistoryWindowParams;

namespace {

int ReadInteger(IIniFile& ini, const wchar_t* key, int fallback) {
    return settings::ParseInteger(ini.GetString(keys::Section, key, settings::FormatInteger(fallback)));
}

}  // namespace

HistoryWindowParams LoadHistoryWindowParams(IIniFile& ini, const RECT& initial) {
    HistoryWindowParams params;
    params.vertSplitterPos = ReadInteger(ini, keys::VertSplitterPos, 210);
    params.horizBookmarkSplitterPos = ReadInteger(ini, keys::HorizBookmarkSplitterPos, 340);
    params.bottomPane = ReadInteger(ini, keys::StateBottomPane, 0);
    RECT& r = params.rect;
    r.left = ReadInteger(ini, keys::PositionX, initial.left);
    r.top = ReadInteger(ini, keys::PositionY, initial.top);
    r.right = r.left + ReadInteger(ini, keys::Width, initial.right - r.left);
    r.bottom = r.top + ReadInteger(ini, keys::Height, initial.bottom - r.top);
    return params;
}

void SaveHistoryWindowParams(IIniFile& ini, const HistoryWindowState& state, const RECT& initial) {
    ini.WriteString(keys::Section, keys::VertSplitterPos, settings::FormatInteger(state.vertSplitterPos));
    ini.WriteString(keys::Section, keys::IsShowBookmarkPane, settings::FormatFlag(state.bookmarkPaneShown));
    ini.WriteString(keys::Section, keys::StateBottomPane, settings::FormatInteger(state.bottomPane));
    RECT r = state.windowRect;
    if (r.right < 0 || r.bottom < 0) r = initial;
    ini.WriteString(keys::Section, keys::PositionX, settings::FormatInteger(r.left < 0 ? 0 : r.left));
    ini.WriteString(keys::Section, keys::PositionY, settings::FormatInteger(r.top < 0 ? 0 : r.top));
    ini.WriteString(keys::Section, keys::Width, settings::FormatInteger(r.right - r.left));
    ini.WriteString(keys::Section, keys::Height, settings::FormatInteger(r.bottom - r.top));
}
