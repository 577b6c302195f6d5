#pragma once
#include <windows.h>

#include <string>

#include "Dialog.h"

// The plug-in's yes/no question (template 183): the question centred above
// "Yes" and "No".
class AskQuestionDialog : public winui::Dialog {
public:
    explicit AskQuestionDialog(std::wstring question) : m_question(std::move(question)) {}

    // Runs modally over `owner`: 1 for Yes, 2 for No (also the close box and
    // Escape).
    INT_PTR Ask(HWND owner);

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    std::wstring m_question;
};

// Yes to the question, asked over the active window.
bool AskYesNo(const std::wstring& question);
