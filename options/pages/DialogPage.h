#pragma once
#include <windows.h>

#include "Dialog.h"
#include "IPage.h"

// A page of the Options dialog made from a child dialog template: created
// hidden under the dialog at the page area's corner, keeping its template's
// size, shown and hidden with its tree item.
class DialogPage : public IPage, public winui::Dialog {
public:
    explicit DialogPage(UINT templateId) : m_templateId(templateId) {}

    void Create(HWND parent, int x, int y, int cx, int cy) override;
    void Show(int showCommand) override;
    void Destroy() override;

private:
    UINT m_templateId;
};
