#include "OptionsCommand.h"

#include "ColorAttributes.h"
#include "IniFile.h"
#include "MainDialogSettings.h"
#include "SkypeInfo.h"

INT_PTR ShowOptionsDialog(HWND owner, ColorAttributes& styles, SkypeInfo& info) {
    const AllowMap before = info.AllowFlags();
    std::unique_ptr<ColorAttributes> edited = styles.Clone();
    HWND active = GetActiveWindow();
    const INT_PTR result = MainDialogSettings(edited.get(), &info).Run(active ? active : owner);
    if (result != 1) return result;
    AllowMap changed;
    for (const auto& [identity, allowed] : info.AllowFlags()) {
        const auto old = before.find(identity);
        if (old != before.end() && old->second != allowed) changed.emplace(identity, allowed);
    }
    if (!changed.empty()) info.SaveAllowHistory(changed, false);
    IniFile file(IniFile::ApplicationSettings, L"");
    styles.Load(file);
    return result;
}
