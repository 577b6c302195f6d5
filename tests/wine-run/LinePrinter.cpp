// Prints one line, then waits for a file before printing the last one: a
// program whose first line a reader can only see while it still runs.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: line-printer <file to wait for>\n");
        return 2;
    }
    std::printf("first line\n");
    std::fflush(stdout);
    // Bounded: a reader that never sees the first line never makes the file.
    for (int waited = 0; GetFileAttributesW(argv[1]) == INVALID_FILE_ATTRIBUTES; waited += 50) {
        if (waited >= 60000) return 3;
        Sleep(50);
    }
    std::printf("last line\n");
    std::fflush(stdout);
    return 0;
}
