#pragma once
#include <string>

#include "Window.h"

// A static control made a link: its label is drawn underlined in the link
// colour (centred when the static is), the hand cursor shows over it, and a
// click or Enter/Space while it has the focus opens the target with the
// user's program for it.
namespace winui {

class HyperLink : public Window {
public:
    bool Attach(HWND staticControl, const std::wstring& label, const std::wstring& target);
    const std::wstring& Target() const { return m_target; }

protected:
    bool ProcessMessage(Message& message) override;

private:
    void Paint();
    void Open() const;

    std::wstring m_target;
    bool m_pressed = false;
};

}  // namespace winui
