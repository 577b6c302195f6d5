/*
 * Tests CsvFile and WithCsvExtension in a temporary folder, reading every file back byte for byte.
 * The cases cover the extension rule's edges, the byte-order mark at the start of a new file, byte
 * order across block-size buffering, replacement only on the asker's yes, and deletion by Discard.
 */
#include "CsvFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

TEST(WithCsvExtensionTest, AppendsUnlessTheNameEndsInLowerCaseCsv) {
    // 255 + 4 = 259, the longest result the rule allows.
    const std::wstring long255(255, L'x');
    const std::wstring long256(256, L'x');
    const struct {
        std::wstring name;
        std::wstring result;
    } cases[] = {
        {L"", L".csv"},
        {L"csv", L"csv.csv"},
        {L"a.cs", L"a.cs.csv"},
        {L"report", L"report.csv"},
        {L"report.csv", L"report.csv"},
        {L".csv", L".csv"},
        {L"report.CSV", L"report.CSV.csv"},
        {L"report.txt", L"report.txt.csv"},
        {long255, long255 + L".csv"},  // 259 fits
        {long256, long256},            // 260 would not
    };
    for (const auto& c : cases) EXPECT_EQ(WithCsvExtension(c.name), c.result) << c.name.size() << " characters";
}

TEST(CsvFileTest, ANewFileStartsWithTheByteOrderMark) {
    TempDir dir;
    std::optional<CsvFile> file = CsvFile::Create(dir.File(L"new.csv"), {});
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->Write("a,\"b\"\r\n"));
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(ReadFileBytes(dir.File(L"new.csv")), "\xEF\xBB\xBF" "a,\"b\"\r\n");
}

TEST(CsvFileTest, WritesAroundTheBlockSizeKeepEveryByteInOrder) {
    // Buffered, flushed when full, written straight when a block comes into
    // an empty buffer: the file is the writes one after another, even where
    // a block boundary falls inside a character.
    const std::string euro = "\xE2\x82\xAC";
    const std::string smile = "\xF0\x9F\x98\x80";
    // Create leaves the buffer empty. "small\r\n" is buffered, and the second write pushes the
    // buffer past kBlockSize and flushes it. The third write arrives at an empty buffer and goes
    // straight out. The euro is buffered, so the next large write is appended after it rather than
    // written ahead of it. The final smile leaves only at Close.
    const std::vector<std::string> writes = {
        "small\r\n",
        std::string(CsvFile::kBlockSize - 9, 'a') + smile,  // the block ends inside the smile
        std::string(CsvFile::kBlockSize, 'b'),               // straight to the file
        euro,
        std::string(CsvFile::kBlockSize + 5, 'c') + euro,    // after buffered bytes
        std::string(2 * CsvFile::kBlockSize + 1, 'd'),
        smile,
    };
    TempDir dir;
    std::optional<CsvFile> file = CsvFile::Create(dir.File(L"blocks.csv"), {});
    ASSERT_TRUE(file);
    std::string expected = "\xEF\xBB\xBF";
    for (const std::string& bytes : writes) {
        EXPECT_TRUE(file->Write(bytes));
        expected += bytes;
    }
    EXPECT_TRUE(file->Close());
    // Comparing with == inside EXPECT_TRUE means a mismatch prints only the message, not both
    // multi-megabyte strings.
    EXPECT_TRUE(ReadFileBytes(dir.File(L"blocks.csv")) == expected) << "the file differs from the writes";
}

TEST(CsvFileTest, AnExistingFileIsReplacedOnlyWhenTheAskerSaysYes) {
    TempDir dir;
    const std::wstring path = dir.File(L"old.csv");
    std::vector<std::wstring> asked;
    // Builds an asker with a fixed answer that records every path it is asked about.
    const auto asker = [&](bool answer) {
        return [&asked, answer](const std::wstring& name) {
            asked.push_back(name);
            return answer;
        };
    };

    testsupport::WriteFileBytes(path, "precious");
    EXPECT_FALSE(CsvFile::Create(path, asker(false)));
    EXPECT_FALSE(CsvFile::Create(path, {})) << "no asker: never replaced";
    EXPECT_EQ(ReadFileBytes(path), "precious");

    std::optional<CsvFile> file = CsvFile::Create(path, asker(true));
    ASSERT_TRUE(file);
    file->Close();
    EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF");
    // Two entries: asker(false) and asker(true) were each asked once, and the empty asker asks no
    // one.
    EXPECT_EQ(asked, (std::vector<std::wstring>{path, path}));
}

TEST(CsvFileTest, AFolderThatIsMissingGivesNoFile) {
    TempDir dir;
    bool asked = false;
    // A missing folder fails with an error other than file-exists, so the asker is never
    // consulted.
    EXPECT_FALSE(CsvFile::Create(dir.File(L"missing\\out.csv"), [&](const std::wstring&) { return asked = true; }));
    EXPECT_FALSE(asked);
}

TEST(CsvFileTest, DiscardDeletesWhatWasWritten) {
    TempDir dir;
    const std::wstring path = dir.File(L"partial.csv");
    std::optional<CsvFile> file = CsvFile::Create(path, {});
    ASSERT_TRUE(file);
    // The buffer is empty after Create's flush, so 3 MiB go straight to disk. Discard therefore
    // has to delete a file with content, not just drop a buffer.
    file->Write(std::string(3 << 20, 'x'));  // beyond the buffer: on disk already
    file->Discard();
    EXPECT_FALSE(FileExists(path));
}

}  // namespace
