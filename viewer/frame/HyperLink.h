#pragma once
#include <windows.h>

#include <string>

#include "Window.h"

// A static text control turned into a link: underlined in the link colour,
// a hand cursor, and a click opens the target through product_links::Open.
class HyperLink : public winui::Window {
public:
    HyperLink() = default;
    ~HyperLink() override;

    // Takes over the control and shows `label`.
    bool Attach(HWND control, const std::wstring& label, const std::wstring& target);
    const std::wstring& Target() const { return m_target; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void Paint();
    void ReleaseFont();

    std::wstring m_label;
    std::wstring m_target;
    HFONT m_font = nullptr;
};
