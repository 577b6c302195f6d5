/*
 * Runs the Options dialog over an edited copy of the style table and, on OK, stores only the
 * history permissions that differ from a snapshot taken before it ran. If storing fails, the flags
 * are put back and the outcome reports no change. The window's styles are then reread from the
 * application settings file, not taken from the copy.
 */
#include "OptionsCommand.h"

#include "AllowHistoryFlags.h"
#include "ColorAttributes.h"
#include "IniFile.h"
#include "MainDialogSettings.h"
#include "PermissionNotice.h"
#include "SkypeInfo.h"

OptionsOutcome ShowOptionsDialog(HWND owner, ColorAttributes& styles, SkypeInfo& info) {
    // Taken before the dialog runs, so CollectChanges can compare it with the flags as the dialog
    // leaves them.
    const AllowMap before = info.AllowFlags();
    std::unique_ptr<ColorAttributes> edited = styles.Clone();
    // The active window owns the dialog; `owner` is used only when there is none.
    HWND active = GetActiveWindow();
    OptionsOutcome outcome;
    outcome.result = MainDialogSettings(edited.get(), &info).Run(active ? active : owner);
    // Cancel or any other result returns here, with `changed` empty and `styles` untouched.
    if (outcome.result != 1) return outcome;
    AllowHistoryFlags(info).CollectChanges(before, outcome.changed);
    if (!outcome.changed.empty()) {
        if (const int code = info.SaveAllowHistory(outcome.changed, false); code != 0) {
            // Nothing was stored: the names show what is, and the window has
            // nothing to redraw or store.
            for (const auto& [identity, allowed] : outcome.changed) info.SetAllowFlag(identity, !allowed);
            // Cleared so the caller does not treat refused permissions as changed.
            outcome.changed.clear();
            TellPermissionNotWritten(code, L"None of the history permissions you changed was saved.");
        }
    }
    IniFile file(IniFile::ApplicationSettings, L"");
    styles.Load(file);
    return outcome;
}
