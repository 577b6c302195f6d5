#pragma once
#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <optional>
#include <string>

// The save dialog that asks where an export goes, owned by the history
// window so that window waits under it. It does not ask before replacing a
// file: the export asks that itself, with the final name. Nothing when the
// user cancels.
std::optional<std::wstring> ChooseCsvFile(HWND owner, const std::wstring& defaultName);

namespace seams {
// Gets the dialog's parameters instead of the system dialog and answers as
// GetSaveFileNameW; an empty handler restores the real dialog.
void SetSaveFileDialog(std::function<bool(OPENFILENAMEW& parameters)> handler);
}  // namespace seams
