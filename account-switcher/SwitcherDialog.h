/*
 * A modal dialog over a SwitcherChoice. ProcessMessage passes every message to m_map, whose
 * handlers fill and refresh the account list. The icons, image list and bitmap are held as members
 * of the object.
 */
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "Dialog.h"
#include "MessageMap.h"
#include "Resources.h"
#include "SwitcherChoice.h"

// Dialog 102: the accounts with the favourite marked, OK only for a change.
class SwitcherDialog : public winui::Dialog {
public:
    explicit SwitcherDialog(SwitcherChoice choice);
    ~SwitcherDialog() override;

    INT_PTR Run(HWND owner = nullptr);

protected:
    bool ProcessMessage(winui::Message& message) override { return m_map.Dispatch(message); }

private:
    LRESULT OnInitDialog(winui::Message& message);
    LRESULT OnPaint(winui::Message& message);
    LRESULT OnItemChanged(winui::Message& message);
    LRESULT OnOk(winui::Message& message);
    void RefillList();
    // 1000 is IDC_ACCOUNTS in SwitcherResources.h. It is looked up again on each call, so it finds
    // the list only while m_window exists.
    HWND List() const { return GetDlgItem(m_window, 1000); }

    SwitcherChoice m_choice;
    winui::MessageMap m_map;
    winui::IconHandle m_bigIcon;
    winui::IconHandle m_smallIcon;
    HIMAGELIST m_images = nullptr;
    HBITMAP m_picture = nullptr;
};
