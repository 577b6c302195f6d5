/*
 * Tests for the benchmark helpers. They cover argument parsing through a built argv, the median
 * and the order of prepare and run, and the exact text of result lines. They also cover the
 * main.db cache: a cached file is reused, each option set gets its own file, and a leftover
 * ".part" file is regenerated over.
 */
#include "BenchSupport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "MainDb.h"
#include "StdoutCapture.h"
#include "TempDir.h"

namespace {

bench::Context ContextOf(std::vector<std::wstring> args) {
    // FromArgs skips argv[0], so a program name is placed there. The other pointers point into
    // args, which lives until FromArgs has copied the values.
    std::vector<wchar_t*> argv{const_cast<wchar_t*>(L"bench_x.exe")};
    for (std::wstring& arg : args) {
        argv.push_back(arg.data());
    }
    return bench::Context::FromArgs(static_cast<int>(argv.size()), argv.data());
}

TEST(BenchContext, ReadsCacheRepeatsAndNumbers) {
    testsupport::TempDir dir;
    std::wstring cache = dir.File(L"cache\\deeper");
    // "--repeat 0" is expected to come back as 1.
    bench::Context context = ContextOf({L"--cache", cache, L"--messages", L"2500", L"--repeat", L"0"});
    EXPECT_EQ(context.CacheDir(), cache);
    EXPECT_TRUE(testsupport::FileExists(cache)) << "made when missing";
    EXPECT_EQ(context.Number(L"--messages", 7), 2500);
    EXPECT_EQ(context.Number(L"--contacts", 7), 7);
    EXPECT_EQ(context.Repeats(3), 1) << "at least one run";
    EXPECT_EQ(ContextOf({L"--cache", cache}).Repeats(3), 3);
}

TEST(BenchContext, RejectsMalformedArguments) {
    testsupport::TempDir dir;
    std::wstring cache = dir.File(L"c");
    EXPECT_THROW(ContextOf({L"--cache", cache, L"--messages"}), std::invalid_argument) << "value missing";
    EXPECT_THROW(ContextOf({L"--cache", cache, L"messages", L"5"}), std::invalid_argument) << "no dashes";
    // FromArgs accepts every one of these; only Number rejects them. The cases are empty, trailing
    // letters, negative, and exponent notation.
    for (const wchar_t* bad : {L"", L"12x", L"-3", L"1e6"}) {
        bench::Context context = ContextOf({L"--cache", cache, L"--messages", bad});
        EXPECT_THROW(context.Number(L"--messages", 1), std::invalid_argument) << bad;
    }
}

TEST(BenchTiming, MedianOfOddAndEvenCounts) {
    struct Case {
        std::vector<double> values;
        double median;
    };
    // Covers empty (0), a single value, an odd count, an even count averaging 2 and 3 to give 2.5,
    // and equal values.
    for (const Case& c : std::vector<Case>{{{}, 0}, {{5}, 5}, {{9, 1, 5}, 5}, {{4, 1, 3, 2}, 2.5}, {{7, 7}, 7}}) {
        EXPECT_DOUBLE_EQ(bench::Median(c.values), c.median) << c.values.size();
    }
}

TEST(BenchTiming, PreparesBeforeEveryRun) {
    std::string order;
    double ms = bench::MedianMs(3, [&] { order += "r"; }, [&] { order += "p"; });
    // Three repeats, each preceded by its prepare.
    EXPECT_EQ(order, "prprpr");
    EXPECT_GE(ms, 0.0);
}

TEST(BenchOutput, LinesHaveTheFormScriptsRead) {
    std::string text;
    {
        testsupport::StdoutCapture capture;
        bench::PrintValue("store_insert", 1234.56, "messages/s");
        bench::PrintRatio("mirror_copy", 250.0, 100.0);
        // A raw time of zero prints a ratio of 0.00.
        bench::PrintRatio("nothing", 3.0, 0.0);
        text = capture.Text();
    }
    std::erase(text, '\r');  // the capture file is in text mode
    EXPECT_EQ(text,
              "store_insert: 1234.6 messages/s\n"
              "mirror_copy: 250.0 ms raw 100.0 ms ratio 2.50\n"
              "nothing: 3.0 ms raw 0.0 ms ratio 0.00\n");
}

TEST(BenchCache, GeneratesOnceAndKeepsEachSizeApart) {
    testsupport::TempDir dir;
    bench::Context context = ContextOf({L"--cache", dir.File(L"cache")});
    maindbgen::GeneratorOptions options;
    options.contacts = 20;
    options.conversations = 10;
    options.messages = 300;

    std::wstring path = bench::CachedMainDb(context, options);
    ASSERT_TRUE(testsupport::FileExists(path));
    // A mark that regenerating would wipe out.
    testsupport::MainDb::Open(path).AddContact({.skypename = "mark"});

    EXPECT_EQ(bench::CachedMainDb(context, options), path);
    // The expected id counts the mark added above, so a regenerated file, which would have lost
    // the mark, would give a different id.
    EXPECT_EQ(testsupport::MainDb::Open(path).AddContact({.skypename = "second"}), 20 + 1 + 2)
        << "the cached file was reused, mark included";

    maindbgen::GeneratorOptions bigger = options;
    // One more message changes the "-m" part of the cache name, so a second file is generated
    // beside the first.
    bigger.messages = 301;
    std::wstring other = bench::CachedMainDb(context, bigger);
    EXPECT_NE(other, path);
    EXPECT_TRUE(testsupport::FileExists(other));
    // The rename leaves no ".part" file behind.
    EXPECT_FALSE(testsupport::FileExists(other + L".part"));
}

TEST(BenchCache, AnInterruptedGenerationIsNotTakenForACachedFile) {
    testsupport::TempDir dir;
    bench::Context context = ContextOf({L"--cache", dir.File(L"cache")});
    maindbgen::GeneratorOptions options;
    options.contacts = 5;
    options.conversations = 5;
    options.messages = 50;
    std::wstring path = bench::CachedMainDb(context, options);
    DeleteFileW(path.c_str());
    // This imitates a crash after generation: the finished file is gone and a broken ".part" file
    // remains.
    testsupport::WriteFileBytes(path + L".part", "half written");

    EXPECT_EQ(bench::CachedMainDb(context, options), path);
    EXPECT_NO_THROW(testsupport::MainDb::Open(path));
    EXPECT_FALSE(testsupport::FileExists(path + L".part"));
}

}  // namespace
