#pragma once
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "Dialog.h"
#include "IPage.h"

class ColorAttributes;
class Options;
class SkypeInfo;

// A new page of the given type: 1 Grid settings over `styles`, 2 Options,
// 3 Security; none for any other type (or a page this build lacks).
std::unique_ptr<IPage> CreateSettingsPage(int type, ColorAttributes* styles);

// The Options dialog (template 171): a tree of pages beside the page shown.
// OK saves every page in page order, each through a fresh settings file
// (the Grid settings first, before the Options page may move the file);
// Cancel saves nothing.
class MainDialogSettings : public winui::Dialog {
public:
    // Neither is owned; `styles` is the history window's clone to edit.
    MainDialogSettings(ColorAttributes* styles, SkypeInfo* info) : m_styles(styles), m_info(info) {}

    // 1 for OK, 2 for Cancel.
    INT_PTR Run(HWND owner);

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void OnInit();
    void OnSelectionChanged(const NMTREEVIEWW& change);
    void OnOk();
    void DestroyPages();

    ColorAttributes* m_styles;
    SkypeInfo* m_info;
    std::vector<std::unique_ptr<IPage>> m_pages;
    IPage* m_shown = nullptr;
    Options* m_options = nullptr;
    HTREEITEM m_optionsItem = nullptr;
};
