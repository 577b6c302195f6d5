// Stands in for the host program in the switcher's tests: appends "started"
// to the file named by KELVARIN_STUB_LOG and ends.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    wchar_t path[1024] = {};
    const DWORD length = GetEnvironmentVariableW(L"KELVARIN_STUB_LOG", path, 1024);
    if (length == 0 || length >= 1024) return 1;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, "started\n", 8, &written, nullptr);
    CloseHandle(file);
    return 0;
}
