#pragma once
#include <cstdint>
#include <string>

#include "MainDbSchema.h"

// Builds large, realistic messenger main.db files for benchmarks.
namespace maindbgen {

// Raised whenever the generated rows change, so databases cached by an older
// generator are made again.
inline constexpr int kGeneratorVersion = 1;

struct GeneratorOptions {
    std::int64_t contacts = 500;
    std::int64_t conversations = 1000;
    std::int64_t messages = 100000;
    std::uint64_t seed = 1;
    testsupport::MainDbSchema schema = testsupport::MainDbSchema::V70;
    bool withTimestampMs = true;
};

struct GeneratorResult {
    std::int64_t messages = 0;
    double seconds = 0;
};

// Writes a new main.db at path, replacing a file that is there. The same
// options and seed give the same rows. Throws std::invalid_argument for
// options that cannot make a database, std::runtime_error when writing fails.
//
// What it holds: one account (and, in version 70, its own contact row with
// isauthorized NULL); contacts, a few with a phone number instead of a
// skypename; built-in and custom contact groups; dialogs and group
// conversations with participants, some of whom left and some of whom are
// no contact; a chat row per conversation and chat members for groups;
// messages over seven years, most of them text with markup, some file and
// call messages (with their Transfers and Calls rows) and system messages
// with NULL or empty bodies, and now and then a later id with an older
// timestamp.
GeneratorResult GenerateMainDb(const std::wstring& path, const GeneratorOptions& options);

}  // namespace maindbgen
