// Counts its starts in a file and ends as its mode says: a program that ends
// silently on its first start only, on every start, or after printing.
#include <windows.h>

#include <cstdio>
#include <string_view>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: start-probe <count file> silent-first|silent-always|print-and-fail\n");
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    CloseHandle(file);
    const bool first = size.QuadPart == 1;
    const std::wstring_view mode = argv[2];
    if (mode == L"silent-always" || (mode == L"silent-first" && first)) return 7;
    if (mode == L"print-and-fail") {
        std::printf("failing\n");
        return 7;
    }
    std::printf("started\n");
    return 0;
}
