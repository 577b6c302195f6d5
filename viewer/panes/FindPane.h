#pragma once
#include <windows.h>

#include <string>

#include "Dialog.h"
#include "IFocusClient.h"
#include "ImageButton.h"
#include "PaneLayout.h"

// The Search pane below the grid (dialog 137): the arrows, and Enter in the
// edit for "next", store the text (at most 99 characters) and the "Use
// mask" state, then send WM_FIND_NEXT or WM_FIND_PREV to the top-level
// window, which reads them back.
class FindPane : public winui::Dialog, public IFocusClient {
public:
    FindPane();
    HWND Create(HWND parent);

    const std::wstring& GetFindText() const { return m_text; }
    bool UseMask() const { return m_useMask; }

    bool IsVisible() const override;
    void SetFocus() override;
    int GetFocusOrder() const override { return focus_order::kFind; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void Search(UINT message);

    // Enter in the edit means "next".
    class FindEdit : public winui::Window {
    public:
        explicit FindEdit(FindPane& pane) : m_pane(pane) {}

    protected:
        bool ProcessMessage(winui::Message& message) override;

    private:
        FindPane& m_pane;
    };

    FindEdit m_edit;
    ImageButton m_clear;
    ImageButton m_previous;
    ImageButton m_next;
    PaneLayout m_layout;
    std::wstring m_text;
    bool m_useMask = false;
};
