// Writes a large messenger main.db for benchmarks and prints how long it took.
#include <cstdio>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "MainDbGenerator.h"

namespace {

void PrintUsage() {
    std::fwprintf(stderr,
                  L"usage: generate-maindb --out PATH [--contacts N] [--conversations N] [--messages N]\n"
                  L"                       [--seed N] [--schema 66|70] [--no-timestamp-ms]\n"
                  L"defaults: 500 contacts, 1000 conversations, 100000 messages, seed 1, schema 70,\n"
                  L"with Messages.timestamp__ms\n");
}

// A whole non-negative decimal number, or -1.
long long ParseCount(const wchar_t* text) {
    if (!text || !*text) {
        return -1;
    }
    wchar_t* end = nullptr;
    long long value = std::wcstoll(text, &end, 10);
    // wcstoll stops at the first character that is not a digit, so "12x" leaves end on 'x' and
    // gives -1, and "-3" is refused by the sign test.
    return (*end == L'\0' && value >= 0) ? value : -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    maindbgen::GeneratorOptions options;
    std::wstring out;
    // The following argument is parsed up front for every flag. A flag whose value is missing or
    // fails its test, such as "--schema 67", ends in the usage text with exit code 2.
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        const wchar_t* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long long number = ParseCount(value);
        bool takesValue = true;
        if (arg == L"--out" && value) {
            out = value;
        } else if (arg == L"--contacts" && number >= 0) {
            options.contacts = number;
        } else if (arg == L"--conversations" && number >= 0) {
            options.conversations = number;
        } else if (arg == L"--messages" && number >= 0) {
            options.messages = number;
        } else if (arg == L"--seed" && number >= 0) {
            // Only non-negative seeds reach this point, so the cast keeps the value.
            options.seed = static_cast<std::uint64_t>(number);
        } else if (arg == L"--schema" && (number == 66 || number == 70)) {
            options.schema = number == 66 ? testsupport::MainDbSchema::V66 : testsupport::MainDbSchema::V70;
        } else if (arg == L"--no-timestamp-ms") {
            options.withTimestampMs = false;
            takesValue = false;
        } else {
            std::fwprintf(stderr, L"generate-maindb: bad argument %ls\n", arg.c_str());
            PrintUsage();
            return 2;
        }
        // Flags with a value also consume the following argument; --no-timestamp-ms consumes
        // nothing.
        i += takesValue ? 1 : 0;
    }
    // --out is the only required flag; every count keeps its GeneratorOptions default.
    if (out.empty()) {
        PrintUsage();
        return 2;
    }
    try {
        maindbgen::GeneratorResult result = maindbgen::GenerateMainDb(out, options);
        // Only the message count comes from the result; conversations and contacts are echoed from
        // the options.
        std::printf("generated %lld messages, %lld conversations, %lld contacts in %.2f s\n",
                    static_cast<long long>(result.messages), static_cast<long long>(options.conversations),
                    static_cast<long long>(options.contacts), result.seconds);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generate-maindb: %s\n", error.what());
        return 1;
    }
}
