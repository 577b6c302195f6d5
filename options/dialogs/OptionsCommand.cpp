#include "OptionsCommand.h"

#include "AllowHistoryFlags.h"
#include "ColorAttributes.h"
#include "IniFile.h"
#include "MainDialogSettings.h"
#include "SkypeInfo.h"

OptionsOutcome ShowOptionsDialog(HWND owner, ColorAttributes& styles, SkypeInfo& info) {
    const AllowMap before = info.AllowFlags();
    std::unique_ptr<ColorAttributes> edited = styles.Clone();
    HWND active = GetActiveWindow();
    OptionsOutcome outcome;
    outcome.result = MainDialogSettings(edited.get(), &info).Run(active ? active : owner);
    if (outcome.result != 1) return outcome;
    AllowHistoryFlags(info).CollectChanges(before, outcome.changed);
    if (!outcome.changed.empty()) info.SaveAllowHistory(outcome.changed, false);
    IniFile file(IniFile::ApplicationSettings, L"");
    styles.Load(file);
    return outcome;
}
