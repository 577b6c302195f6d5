/*
 * Runs the system colour dialog for the More Colors item. The user's sixteen custom colours are
 * kept across openings in a mutex-guarded array that starts all white. A replaceable hook, also
 * under the mutex, is copied out and called with the dialog window once the dialog is initialised.
 */
#include "ColourDialog.h"

#include <commdlg.h>

#include <mutex>

namespace {

std::mutex g_lock;
COLORREF g_customColours[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
};
std::function<void(HWND)> g_hook;

UINT_PTR CALLBACK HookProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        std::function<void(HWND)> hook;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            hook = g_hook;
        }
        if (hook) hook(dialog);
    }
    return 0;  // the dialog's own handling goes on
}

}  // namespace

bool ChooseMoreColour(HWND owner, COLORREF& colour) {
    // The dialog works on a copy; only its OK keeps the user's custom colours.
    COLORREF custom[16];
    {
        std::lock_guard<std::mutex> guard(g_lock);
        std::copy(std::begin(g_customColours), std::end(g_customColours), custom);
    }
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = owner;
    choose.rgbResult = colour;
    choose.lpCustColors = custom;
    // A colour of 0 sets no CC_RGBINIT, so black, and Automatic passed in as 0, open without a
    // preset colour.
    choose.Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_ENABLEHOOK | (colour != 0 ? CC_RGBINIT : 0);
    choose.lpfnHook = HookProc;
    // On Cancel or failure the result is false, and both colour and the stored custom colours stay
    // unchanged.
    if (!ChooseColorW(&choose)) return false;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        std::copy(std::begin(custom), std::end(custom), g_customColours);
    }
    colour = choose.rgbResult;
    return true;
}

namespace seams {
void SetColourDialogHook(std::function<void(HWND dialog)> handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_hook = std::move(handler);
}
}  // namespace seams
