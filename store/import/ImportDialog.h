#pragma once
#include <windows.h>

#include "ComPtr.h"
#include "Dialog.h"
#include "ImportThread.h"
#include "MessageMap.h"
#include "RelvabindLib.h"

// The modal dialog (template 201) that runs an import of all-time history
// and follows it: the import thread posts its texts and progress here, and
// its result ends the dialog with a message box, or starts it again when the
// user wants the skipped chats retried. Cancel asks the thread to stop at
// its next batch; the dialog stays until the thread has ended.
class ImportDialog : public winui::Dialog {
public:
    // Takes a reference of its own on the account.
    explicit ImportDialog(ISkype* account);

    // Runs the dialog over `owner`; answers 2 when it ended.
    INT_PTR Run(HWND owner);

protected:
    bool ProcessMessage(winui::Message& message) override { return m_map.Dispatch(message); }

private:
    void StartImport();
    void OnImportFinished(int skipped, int total);
    // Ends the dialog once a message box was answered; a box that could not
    // be shown leaves it open.
    void EndAfterBox(int answer);

    winlib::ComPtr<ISkype> m_account;
    ImportThread m_thread;
    winui::MessageMap m_map;
};
