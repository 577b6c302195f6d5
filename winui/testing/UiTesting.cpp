/*
 * Helpers for window tests: a dialog item's text, a message pump that runs until a condition
 * holds, and a snapshot of a menu's items. Scoped recorders swap in handlers for popup-menu
 * tracking, drag detection and shell opening; each constructor installs its handler and each
 * destructor clears it with null. A picker's handler captures `this`, so the picker must outlive
 * the tracking calls it answers.
 */
#include "UiTesting.h"

#include "DragDetect.h"
#include "PopupMenu.h"
#include "ShellOpen.h"

namespace winui::testing {

std::wstring DialogItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    // A missing item or empty text gives an empty string.
    const int length = item ? GetWindowTextLengthW(item) : 0;
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The buffer is shrunk to the count actually copied, which can be less than the length asked
    // for first.
    text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), length + 1)));
    return text;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (done()) return true;
        const ULONGLONG spent = GetTickCount64() - start;
        // On timeout the condition is checked once more, so one met by the last dispatch still
        // counts.
        if (spent >= timeoutMs) return done();
        // Wake for any message, at the latest every 20 ms to look again.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<ULONGLONG>(20, timeoutMs - spent)),
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message{};
        // Every queued message, posted ones included, is dispatched before the condition is
        // checked again.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

std::vector<PopupMenuPicker::Item> MenuItems(HMENU menu) {
    std::vector<PopupMenuPicker::Item> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_FTYPE;
        info.dwTypeData = text;
        // 255 leaves room for the terminator in the 256-character buffer; longer text is cut off.
        info.cch = 255;
        // An item whose information can't be read is skipped, so result positions may not match
        // menu positions.
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        items.push_back({info.wID, text, (info.fState & MFS_CHECKED) != 0, (info.fState & MFS_DISABLED) == 0});
    }
    return items;
}

PopupMenuPicker::PopupMenuPicker(UINT command) : PopupMenuPicker([command](const std::vector<Item>&) { return command; }) {}

PopupMenuPicker::PopupMenuPicker(Picker picker) : m_picker(std::move(picker)) {
    SetPopupMenuChooser([this](HMENU menu, HWND) {
        m_shown.push_back(MenuItems(menu));
        // Each opening appends one snapshot to Shown() before the picker chooses from it.
        return m_picker(m_shown.back());
    });
}

PopupMenuPicker::~PopupMenuPicker() { SetPopupMenuChooser(nullptr); }

DragDetectAnswer::DragDetectAnswer(bool drag) {
    SetDragDetectHandler([this, drag](HWND, POINT) {
        // m_asked counts how often drag detection was asked.
        ++m_asked;
        return drag;
    });
}

DragDetectAnswer::~DragDetectAnswer() { SetDragDetectHandler(nullptr); }

ShellOpenRecorder::ShellOpenRecorder(bool result) {
    SetShellOpenHandler([this, result](HWND, const std::wstring& target) {
        m_opened.push_back(target);
        return result;
    });
}

ShellOpenRecorder::~ShellOpenRecorder() { SetShellOpenHandler(nullptr); }

}  // namespace winui::testing
