#include "Desktop.h"

#include <cstdio>

#include "StepFailure.h"

namespace e2e {

namespace desktop {

HWND Find(const wchar_t* className, const wchar_t* title) { return FindWindowW(className, title); }

std::vector<HWND> VisibleOfClass(const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (IsWindowVisible(window) && ClassName(window) == s->className) s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring Text(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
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
            if (lstrcmpiW(ClassName(window).c_str(), s->className) == 0) s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring StaticTexts(HWND dialog) {
    std::wstring all;
    for (HWND label : Children(dialog, L"Static")) {
        std::wstring text = Text(label);
        if (text.empty()) continue;
        if (!all.empty()) all += L'\n';
        all += text;
    }
    return all;
}

void PressButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace desktop

std::wstring UnixPath(const std::wstring& windowsPath) {
    std::wstring path = windowsPath;
    if (path.size() >= 2 && (path[0] == L'Z' || path[0] == L'z') && path[1] == L':') path.erase(0, 2);
    for (wchar_t& c : path) {
        if (c == L'\\') c = L'/';
    }
    return path;
}

void Screenshots::Take(const std::wstring& name) const {
    const std::wstring file = m_folder + name + L".png";
    DeleteFileW(file.c_str());
    std::wstring commandLine = L"\"" + m_helper + L"\" \"" + UnixPath(file) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        std::fprintf(stderr, "e2e: cannot start the screenshot helper (error %lu)\n", GetLastError());
        return;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    // Wine runs the Unix helper detached: the finished file is the signal.
    for (int i = 0; i < 200; ++i) {
        if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) return;
        Sleep(50);
    }
    std::fprintf(stderr, "e2e: no screenshot %ls.png after 10 s\n", name.c_str());
}

}  // namespace e2e
