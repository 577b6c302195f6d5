#pragma once
#include <windows.h>

#include <memory>

#include "GridRows.h"
#include "Window.h"

class ColorAttributes;

// The Grid settings page's preview: a conversation header row and a message
// row drawn with the styles being edited, on the window background.
class CExampleWindow : public winui::Window {
public:
    CExampleWindow();

    // Takes over the preview's static control.
    bool Attach(HWND control, const ColorAttributes* styles);
    void SetStyles(const ColorAttributes* styles) { m_styles = styles; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void Paint(HDC dc) const;

    const ColorAttributes* m_styles = nullptr;
    std::unique_ptr<DG_StartChatRow> m_header;
    std::unique_ptr<DG_ROW> m_message;
};
