#pragma once
#include <windows.h>
#include <commctrl.h>

#include "Window.h"

// A push button that shows one 16 x 16 icon of the library on a face of
// the system's button colour (the panes' clear and arrow buttons). It keeps
// the icon in an image list of its own, freed with the button.
class ImageButton : public winui::Window {
public:
    ImageButton();
    ~ImageButton() override;

    // Takes over the dialog's button, loads the icon and shows it.
    bool SetIcon(UINT iconId, HWND button);

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void Paint();

    HIMAGELIST m_images = nullptr;
    bool m_hot = false;
};
