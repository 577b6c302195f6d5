/*
 * Loads and saves the history window's section of the settings. Each value is read as an integer
 * with a clamped fallback, and the window rectangle is placed on the work areas with the minimum
 * size. The vertical splitter position is then checked against that placed rectangle. Saving
 * repeats the same placing and check, so only values a later load keeps are written.
 */
#include "HistoryWindowParams.h"

#include <climits>

#include "Placement.h"
#include "SettingsKeys.h"
#include "SettingsValues.h"

namespace keys = settings::HistoryWindowParams;

namespace {

int ReadInteger(IIniFile& ini, const wchar_t* key, long long fallback) {
    // Edges of initial arrive as long long; clamping to the int range first stops the cast from
    // changing the value, so a fallback above INT_MAX becomes INT_MAX before it is formatted and
    // parsed.
    const int sure = static_cast<int>(fallback < INT_MIN ? INT_MIN : fallback > INT_MAX ? INT_MAX : fallback);
    return settings::ParseInteger(ini.GetString(keys::Section, key, settings::FormatInteger(sure)));
}

// A rough check against the window's outer width only, enough to turn away
// a position no window could have; the splitter's layout clamps the bar
// exactly once the client area is known.
int SaneSplitterPosition(int position, const RECT& window) {
    // Kept in long long so a huge right edge cannot overflow; a 1000-wide window allows 0 to 843,
    // and anything else becomes 210.
    const long long room = static_cast<long long>(window.right) - window.left - kSplitterMinimumPane;
    return position >= 0 && position <= room ? position : kVertSplitterDefault;
}

winui::StoredPlace PlaceOf(const RECT& r) {
    return {r.left, r.top, static_cast<long long>(r.right) - r.left, static_cast<long long>(r.bottom) - r.top};
}

}  // namespace

HistoryWindowParams LoadHistoryWindowParams(IIniFile& ini, const RECT& initial, const std::vector<RECT>& workAreas) {
    HistoryWindowParams params;
    // Read first but checked only after the rectangle is placed, since the check needs the final
    // width.
    const int splitter = ReadInteger(ini, keys::VertSplitterPos, kVertSplitterDefault);
    params.horizBookmarkSplitterPos = ReadInteger(ini, keys::HorizBookmarkSplitterPos, 340);
    params.bottomPane = ReadInteger(ini, keys::StateBottomPane, 0);
    winui::StoredPlace place;
    place.left = ReadInteger(ini, keys::PositionX, initial.left);
    place.top = ReadInteger(ini, keys::PositionY, initial.top);
    // The fallback width uses the left just read, so a stored left without a stored width keeps
    // initial's right edge.
    place.width = ReadInteger(ini, keys::Width, initial.right - place.left);
    place.height = ReadInteger(ini, keys::Height, initial.bottom - place.top);
    params.rect = winui::PlaceOnWorkAreas(place, workAreas, kHistoryWindowMinimum);
    params.vertSplitterPos = SaneSplitterPosition(splitter, params.rect);
    return params;
}

void SaveHistoryWindowParams(IIniFile& ini, const HistoryWindowState& state, const RECT& initial,
                             const std::vector<RECT>& workAreas) {
    RECT r = state.windowRect;
    if (r.right < 0 || r.bottom < 0) r = initial;
    r = winui::PlaceOnWorkAreas(PlaceOf(r), workAreas, kHistoryWindowMinimum);
    ini.WriteString(keys::Section, keys::VertSplitterPos,
                    settings::FormatInteger(SaneSplitterPosition(state.vertSplitterPos, r)));
    ini.WriteString(keys::Section, keys::IsShowBookmarkPane, settings::FormatFlag(state.bookmarkPaneShown));
    ini.WriteString(keys::Section, keys::StateBottomPane, settings::FormatInteger(state.bottomPane));
    ini.WriteString(keys::Section, keys::PositionX, settings::FormatInteger(r.left < 0 ? 0 : r.left));
    ini.WriteString(keys::Section, keys::PositionY, settings::FormatInteger(r.top < 0 ? 0 : r.top));
    ini.WriteString(keys::Section, keys::Width, settings::FormatInteger(r.right - r.left));
    ini.WriteString(keys::Section, keys::Height, settings::FormatInteger(r.bottom - r.top));
}
