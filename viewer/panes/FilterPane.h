#pragma once
#include <windows.h>

#include <string>

#include "Dialog.h"
#include "IFocusClient.h"
#include "ImageButton.h"
#include "PaneLayout.h"

// The Filter pane below the grid (dialog 161): every character typed into
// its edit (Backspace included), a press on "Use mask" and the clear button
// send WM_FILTER_MESSAGES to the top-level window, which reads the text.
// Keys that type no character (Delete) change the text without filtering.
class FilterPane : public winui::Dialog, public IFocusClient {
public:
    FilterPane();
    HWND Create(HWND parent);

    // The edit's text; also keeps the "Use mask" state.
    std::wstring GetFilterText();
    bool UseMask() const { return m_useMask; }

    bool IsVisible() const override;
    void SetFocus() override;
    int GetFocusOrder() const override { return focus_order::kFilter; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void NotifyTopLevel();

    // The edit and the check box tell the pane after their own handling.
    class AfterDefault : public winui::Window {
    public:
        AfterDefault(FilterPane& pane, UINT message) : m_pane(pane), m_message(message) {}

    protected:
        bool ProcessMessage(winui::Message& message) override;

    private:
        FilterPane& m_pane;
        UINT m_message;
    };

    AfterDefault m_edit;
    AfterDefault m_checkBox;
    ImageButton m_clear;
    PaneLayout m_layout;
    bool m_useMask = false;
};
