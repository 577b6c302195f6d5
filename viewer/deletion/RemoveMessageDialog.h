#pragma once
#include <string>
#include <vector>

#include "Dialog.h"
#include "IIniFile.h"
#include "RemoveMessageLogic.h"

// The delete confirmation (dialog 170): the question, how many of the
// messages to delete are bookmarked, and "Always ask confirmation". Ends
// with 1 for Delete and 2 for Cancel; the flag takes the check box's state
// either way.
class RemoveMessageDialog : public winui::Dialog, public RemoveMessageLogic {
public:
    RemoveMessageDialog(std::wstring question, const std::vector<std::wstring>* bookmarked);
    INT_PTR Run(HWND owner);

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    std::wstring m_question;
    const std::vector<std::wstring>* m_bookmarked;
};

// Asks before deleting: the dialog is shown when [RemoveMessage] Show is on
// or any of the messages is bookmarked (`bookmarked` may be null); without
// it the answer is yes. The flag is saved back to `settings` in both cases.
bool ConfirmMessageDeletion(const std::wstring& question, const std::vector<std::wstring>* bookmarked,
                            IIniFile& settings);
// The same with a freshly opened application settings file.
bool ConfirmMessageDeletion(const std::wstring& question, const std::vector<std::wstring>* bookmarked);
