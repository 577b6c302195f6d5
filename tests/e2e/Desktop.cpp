/*
 * Finds and reads windows on the desktop, including windows of other processes, through Win32
 * enumeration and messages. The enumerations pass a stack Search struct through the LPARAM of a
 * capture-free callback and collect matches in it. Dialogs, texts and children are read with
 * GetWindowText, WM_GETTEXT or class names, and buttons and edits are driven with posted or sent
 * messages. Screenshots::Take starts a helper process and treats the appearance of the PNG file as
 * the sign that it finished, because the helper is not waited on.
 */
#include "Desktop.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <functional>

#include "StepFailure.h"

namespace e2e {

namespace desktop {

// FindWindowW matches the class and title exactly; a null argument matches any class or any title.
HWND Find(const wchar_t* className, const wchar_t* title) { return FindWindowW(className, title); }

namespace {

// The visible top-level windows that `keep` accepts, in the system's order.
std::vector<HWND> VisibleWhere(const std::function<bool(HWND)>& keep) {
    // The callback cannot capture anything, so it reaches keep and the results through this
    // struct. Holding keep by reference is fine because EnumWindows returns only after the last
    // callback.
    struct Search {
        const std::function<bool(HWND)>& keep;
        std::vector<HWND> found;
    } search{keep, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (IsWindowVisible(window) && s->keep(window)) s->found.push_back(window);
            // Returning TRUE continues the enumeration, so every top-level window is tested.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

std::vector<HWND> VisibleOfClass(const wchar_t* className) {
    // The wstring is compared to the pointer's text with ==, which is case-sensitive, unlike the
    // comparison in Children.
    return VisibleWhere([className](HWND window) { return ClassName(window) == className; });
}

std::vector<HWND> VisibleOfProcess(DWORD processId) {
    return VisibleWhere([processId](HWND window) { return ProcessOf(window) == processId; });
}

DWORD ProcessOf(HWND window) {
    DWORD id = 0;
    // The thread id that is returned is ignored. id stays 0 when the handle is no longer a window,
    // so a stale handle matches no real process.
    GetWindowThreadProcessId(window, &id);
    return id;
}

HWND DialogOf(DWORD processId, const wchar_t* title, HWND except) {
    for (HWND window : VisibleOfProcess(processId)) {
        // "#32770" is the system dialog class, the class of message boxes.
        if (window == except || ClassName(window) != L"#32770") continue;
        // A null title accepts the first such dialog in enumeration order.
        if (!title || Text(window) == title) return window;
    }
    return nullptr;
}

std::wstring Text(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One extra character leaves room for the terminator that GetWindowTextW writes.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The string is cut to the count actually copied, which can be shorter than the length asked
    // earlier if the text changed in between; on failure the count is 0 and the text is empty.
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring SentText(HWND window) {
    wchar_t text[1024] = {};
    DWORD_PTR length = 0;
    // The message is sent with a 5000 ms timeout and SMTO_ABORTIFHUNG, so a hung or timed-out
    // window yields an empty string instead of blocking the step.
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    // The result is capped at 1023 characters, because the 1024-slot buffer keeps its last slot
    // for the terminator.
    return std::wstring(text, std::min<std::size_t>(length, 1023));
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    // Class names longer than 255 characters are cut; the zeroed buffer keeps the result
    // terminated.
    GetClassNameW(window, name, 256);
    return name;
}

std::vector<HWND> Children(HWND parent, const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            // EnumChildWindows reaches grandchildren as well. The class test ignores case, so
            // "static" matches "Static".
            if (lstrcmpiW(ClassName(window).c_str(), s->className) == 0) s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Descendant(HWND parent, int id) {
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (GetDlgCtrlID(window) != s->id) return TRUE;
            s->found = window;
            // Returning FALSE stops the enumeration, so the first match in enumeration order wins.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring StaticTexts(HWND dialog) {
    std::wstring all;
    for (HWND label : Children(dialog, L"Static")) {
        std::wstring text = Text(label);
        // Empty labels are skipped so no blank lines appear: labels "A", "" and "B" give "A\nB".
        if (text.empty()) continue;
        if (!all.empty()) all += L'\n';
        all += text;
    }
    return all;
}

void PressButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    // The message is posted, so this returns before the dialog handles the click. GetDlgItem gives
    // null for an unknown id, and the message still goes out with a null lParam.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void SetText(HWND control, const std::wstring& text) {
    // The message is sent, so the text is set before this returns; the system marshals WM_SETTEXT
    // text across processes.
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace desktop

std::wstring UnixPath(const std::wstring& windowsPath) {
    std::wstring path = windowsPath;
    // Only a Z: drive prefix is removed: "C:\x" becomes "C:/x", with the drive kept.
    if (path.size() >= 2 && (path[0] == L'Z' || path[0] == L'z') && path[1] == L':') path.erase(0, 2);
    for (wchar_t& c : path) {
        if (c == L'\\') c = L'/';
    }
    return path;
}

void Screenshots::Take(const std::wstring& name, HWND window) const {
    const std::wstring file = m_folder + name + L".png";
    // The old file is removed first so that the existence poll below cannot be satisfied by an
    // earlier picture.
    DeleteFileW(file.c_str());
    std::wstring commandLine = L"\"" + m_helper + L"\" \"" + UnixPath(file) + L"\"";
    RECT place{};
    if (window) {
        // A dialog just shown may not have painted yet: have it paint now
        // and wait until its thread has done so.
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    }
    // When the window has this property, its handle-sized value is passed to the helper as a
    // hexadecimal "id:" argument instead of a screen rectangle.
    if (HANDLE xid = window ? GetPropW(window, L"__wine_x11_whole_window") : nullptr) {
        wchar_t id[32] = {};
        swprintf(id, 32, L"0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(xid)));
        commandLine += L" id:" + std::wstring(id);
    } else if (window && GetWindowRect(window, &place)) {
        // X's geometry: width x height + left + top, inside the screen.
        place.left = std::max(0L, place.left);
        // The origin is clamped before width and height are computed, so a window at left -10,
        // right 300 gives width 310 becoming "300x…+0".
        place.top = std::max(0L, place.top);
        commandLine += L" " + std::to_wstring(place.right - place.left) + L"x" + std::to_wstring(place.bottom - place.top) +
                       L"+" + std::to_wstring(place.left) + L"+" + std::to_wstring(place.top);
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into the command line buffer, which is why the mutable data()
    // pointer is passed.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        std::fprintf(stderr, "e2e: cannot start the screenshot helper (error %lu)\n", GetLastError());
        return;
    }
    CloseHandle(info.hThread);
    // Both handles are closed at once: the process is never waited on, and the file alone tells
    // when the helper has finished.
    CloseHandle(info.hProcess);
    // Wine runs the Unix helper detached: the finished file is the signal.
    for (int i = 0; i < 200; ++i) {
        if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) return;
        Sleep(50);
    }
    std::fprintf(stderr, "e2e: no screenshot %ls.png after 10 s\n", name.c_str());
}

}  // namespace e2e
