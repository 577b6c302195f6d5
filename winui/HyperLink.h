#pragma once
#include <functional>
#include <string>

#include "Window.h"

// A static control made a link: its label is drawn underlined in the link
// colour (centred when the static is), the hand cursor shows over it, and a
// click or Enter/Space while it has the focus opens the target through the
// opener: by default the user's program for it (ShellOpen), or the owner's
// own way, which may refuse a target.
namespace winui {

class HyperLink : public Window {
public:
    // owner: the link's top-level window.
    using Opener = std::function<bool(HWND owner, const std::wstring& target)>;

    bool Attach(HWND staticControl, const std::wstring& label, const std::wstring& target, Opener opener = {});
    const std::wstring& Target() const { return m_target; }

protected:
    bool ProcessMessage(Message& message) override;

private:
    void Paint();
    void Open() const;

    std::wstring m_target;
    Opener m_opener;
    bool m_pressed = false;
};

}  // namespace winui
