#pragma once
#include <array>
#include <string>

// Every section, key and default of the two settings files. Values are text;
// the value forms (flag, integer, colour, fraction, text) and their parsing
// are in SettingsValues.h. Defaults are given as the text a reader passes to
// IIniFile::GetString; where the default depends on the reader, the reader
// supplies it and the comment says so.
namespace settings {

// File and folder names.
inline constexpr wchar_t kPluginSettingsFile[] = L"PluginSettings.ini";
inline constexpr wchar_t kApplicationSettingsFile[] = L"HistoryApplicationSettings.ini";
// The settings folder's own name, beside the followed account's main.db.
inline constexpr wchar_t kSettingsFolderName[] = L"Kelvarin";
inline constexpr wchar_t kHistoryDatabaseFile[] = L"tovralin.db";
inline constexpr wchar_t kTraceLogFile[] = L"plugin.log";
inline constexpr wchar_t kErrorLogFile[] = L"plugin_stderr.log";

// ---- PluginSettings.ini ----

namespace HistoryApplication {
inline constexpr wchar_t Section[] = L"HistoryApplication";
// Text: the settings folder, ending in "\". Default by reader: the plug-in
// library's folder (settings-file lookup), empty (plug-in start, server), the
// current database's folder (Options page).
inline constexpr wchar_t SettingsPath[] = L"SettingsPath";
}  // namespace HistoryApplication

// ---- HistoryApplicationSettings.ini ----

namespace Logging {
inline constexpr wchar_t Section[] = L"Logging";
inline constexpr wchar_t LoggingInfo[] = L"LoggingInfo";  // flag
inline constexpr wchar_t LoggingInfoDefault[] = L"0";
}  // namespace Logging

namespace DB {
inline constexpr wchar_t Section[] = L"DB";
// Text: the history database's folder, ending in "\". Default by reader: the
// settings folder (plug-in start), the current database path (Options page),
// empty (server).
inline constexpr wchar_t Path[] = L"Path";
}  // namespace DB

namespace HistoryWindowParams {
inline constexpr wchar_t Section[] = L"HistoryWindowParams";
// Integers; the window's initial rectangle is their default. The position
// is written as 0 when negative.
inline constexpr wchar_t PositionX[] = L"PositionX";
inline constexpr wchar_t PositionY[] = L"PositionY";
inline constexpr wchar_t Width[] = L"Width";
inline constexpr wchar_t Height[] = L"Height";
inline constexpr wchar_t VertSplitterPos[] = L"VertSplitterPos";
inline constexpr wchar_t VertSplitterPosDefault[] = L"210";
inline constexpr wchar_t HorizBookmarkSplitterPos[] = L"HorizBookmarkSplitterPos";
inline constexpr wchar_t HorizBookmarkSplitterPosDefault[] = L"340";
inline constexpr wchar_t IsShowBookmarkPane[] = L"IsShowBookmarkPane";  // flag, written only
// 0 no lower pane, 1 the Search pane, 2 the Filter pane.
inline constexpr wchar_t StateBottomPane[] = L"StateBottomPane";
inline constexpr wchar_t StateBottomPaneDefault[] = L"0";
}  // namespace HistoryWindowParams

namespace NestedWindowParam {
inline constexpr wchar_t Section[] = L"NestedWindowParam";
inline constexpr wchar_t TopPartSize[] = L"TopPartSize";  // fraction
inline constexpr wchar_t TopPartSizeDefault[] = L"0.6";
inline constexpr wchar_t MiddlePartSize[] = L"MiddlePartSize";
inline constexpr wchar_t MiddlePartSizeDefault[] = L"0.4";
inline constexpr wchar_t BottomPartSize[] = L"BottomPartSize";
inline constexpr wchar_t BottomPartSizeDefault[] = L"0.1";
// Integer: bit mask of the left pane's panels, bits 4, 2 and 1.
inline constexpr wchar_t PanesState[] = L"PanesState";
inline constexpr wchar_t PanesStateDefault[] = L"0";
}  // namespace NestedWindowParam

namespace UserListParam {
// Deleted as a whole when no group is expanded.
inline constexpr wchar_t Section[] = L"UserListParam";
// Text: each expanded group's name followed by "!"; default empty.
inline constexpr wchar_t ExpandedGroups[] = L"ExpandedGroups";
inline constexpr wchar_t ExpandedGroupsSeparator[] = L"!";
}  // namespace UserListParam

namespace ApplicationRun {
inline constexpr wchar_t Section[] = L"ApplicationRun";
// Integer: the host program's last-modification time (seconds since 1970),
// or -1 when it cannot be read; default empty.
inline constexpr wchar_t FirstTimeRun[] = L"FirstTimeRun";
}  // namespace ApplicationRun

namespace RemoveMessage {
inline constexpr wchar_t Section[] = L"RemoveMessage";
inline constexpr wchar_t Show[] = L"Show";  // flag: ask before deleting
inline constexpr wchar_t ShowDefault[] = L"1";
}  // namespace RemoveMessage

namespace Update {
inline constexpr wchar_t Section[] = L"Update";
inline constexpr wchar_t CheckUpdates[] = L"CheckUpdates";  // flag
inline constexpr wchar_t CheckUpdatesDefault[] = L"1";
inline constexpr wchar_t UpdateInfoUrl[] = L"UpdateInfoUrl";
// The update server's host is a placeholder until the product has one.
inline constexpr wchar_t UpdateInfoUrlDefault[] =
    L"https://updates.kelvarin.example/download/products/kelvarin/ActualVersion.xml";
}  // namespace Update

namespace AllowHistory {
// Keys are tracked contacts' identities; each value is a flag.
inline constexpr wchar_t Section[] = L"AllowHistory";
inline constexpr wchar_t Default[] = L"1";
}  // namespace AllowHistory

// Styles of the message view: one section per style for its colours, and
// the style's name + "FontParam" for its font.
namespace Style {
inline constexpr std::array<const wchar_t*, 7> Names = {
    L"Incoming contact name", L"Outgoing contact name", L"Incoming timestamp", L"Outgoing timestamp",
    L"Incoming message",      L"Outgoing message",      L"Chat header",
};
inline constexpr wchar_t BackGroundColour[] = L"BackGroundColour";  // colour
inline constexpr wchar_t TextColour[] = L"TextColour";              // colour
inline constexpr wchar_t FontSectionSuffix[] = L"FontParam";
// Integer LOGFONTW fields, in the order they are written; the last eight
// are bytes (0 to 255).
inline constexpr std::array<const wchar_t*, 13> FontKeys = {
    L"Height",     L"Width",        L"Escapement",    L"Orientation", L"Weight",
    L"Italic",     L"Underline",    L"StrikeOut",     L"CharSet",     L"OutPrecision",
    L"ClipPrecision", L"Quality",   L"PitchAndFamily",
};
inline constexpr wchar_t FaceName[] = L"FaceName";  // text, cut to 31 characters
inline constexpr wchar_t FaceNameDefault[] = L"Tahoma";

// "Chat header" -> "Chat headerFontParam" (no blank).
inline std::wstring FontSection(const std::wstring& styleName) { return styleName + FontSectionSuffix; }
}  // namespace Style

}  // namespace settings
