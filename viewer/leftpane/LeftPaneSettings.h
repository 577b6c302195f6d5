#pragma once
#include <string>
#include <vector>

#include "IIniFile.h"
#include "PanelLayout.h"

// What the left pane keeps in the settings file between windows: the
// panels' shares and collapsed mask ([NestedWindowParam]) and the users
// tree's open groups ([UserListParam]).

struct LeftPaneState {
    panel_layout::Shares shares{0.6, 0.4, 0.1};
    int collapsedMask = 0;
};

// A share that does not parse reads as 0; a share outside 0 to 1 and a
// mask with bits beyond the three panels' read as their defaults, and are
// never written.
LeftPaneState LoadLeftPaneState(IIniFile& ini);
void SaveLeftPaneState(IIniFile& ini, const LeftPaneState& state);

std::vector<std::wstring> LoadExpandedGroups(IIniFile& ini);
// No open group removes the whole section.
void SaveExpandedGroups(IIniFile& ini, const std::vector<std::wstring>& groups);
