#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Helpers shared by window tests: serve the thread's messages until a
// condition holds (bounded), pick popup-menu commands without the menu's own
// loop, and record shell opens.
namespace winui::testing {

// Dispatches this thread's messages until `done` answers true or the time is
// up; answers `done`'s last answer. Never sleeps longer than a message takes.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);

// The whole text of a dialog's control, however long.
std::wstring DialogItemText(HWND dialog, int id);

// While alive, every popup menu shown through winui::TrackPopupMenu is
// recorded and answered with the command the picker returns (0: none).
class PopupMenuPicker {
public:
    struct Item {
        UINT id;
        std::wstring text;
        bool checked;
        bool enabled;
    };
    using Picker = std::function<UINT(const std::vector<Item>& items)>;
    explicit PopupMenuPicker(UINT command);
    explicit PopupMenuPicker(Picker picker);
    ~PopupMenuPicker();
    PopupMenuPicker(const PopupMenuPicker&) = delete;
    PopupMenuPicker& operator=(const PopupMenuPicker&) = delete;

    // The items of each menu shown, top level only, in order.
    std::vector<std::vector<Item>> Shown() const { return m_shown; }

private:
    Picker m_picker;
    std::vector<std::vector<Item>> m_shown;
};

// Top-level items of a menu.
std::vector<PopupMenuPicker::Item> MenuItems(HMENU menu);

// While alive, every drag detection answers `drag` and is counted.
class DragDetectAnswer {
public:
    explicit DragDetectAnswer(bool drag);
    ~DragDetectAnswer();
    DragDetectAnswer(const DragDetectAnswer&) = delete;
    DragDetectAnswer& operator=(const DragDetectAnswer&) = delete;
    int Asked() const { return m_asked; }

private:
    int m_asked = 0;
};

// While alive, shell opens are recorded (not launched) and answered `result`.
class ShellOpenRecorder {
public:
    explicit ShellOpenRecorder(bool result = true);
    ~ShellOpenRecorder();
    ShellOpenRecorder(const ShellOpenRecorder&) = delete;
    ShellOpenRecorder& operator=(const ShellOpenRecorder&) = delete;
    std::vector<std::wstring> Opened() const { return m_opened; }

private:
    std::vector<std::wstring> m_opened;
};

}  // namespace winui::testing
