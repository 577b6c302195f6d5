#pragma once
#include <windows.h>

#include "Dialog.h"
#include "HyperLink.h"

// The About box (dialog 174): the product picture, its version, the web
// site and the support address as links.
class AboutDialog : public winui::Dialog {
public:
    AboutDialog() = default;
    ~AboutDialog() override;
    INT_PTR Run(HWND owner);

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void PaintPicture();
    void ReleasePicture();

    HBITMAP m_picture = nullptr;
    winui::HyperLink m_web;
    winui::HyperLink m_mail;
};
