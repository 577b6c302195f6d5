#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Asked, with the final file name, whether an existing file may be replaced.
using ReplaceAsker = std::function<bool(const std::wstring& path)>;

// An export file being written: made as a new file, started with the UTF-8
// byte-order mark, written through a buffer. A write that fails makes every
// later one fail too, so a writer can check once at the end.
class CsvFile {
public:
    // What is kept before it goes to the file in one write; a write of at
    // least this much into an empty buffer goes straight to the file.
    static constexpr size_t kBlockSize = 1 << 20;

    // Creates the file at `path` and writes the byte-order mark. An
    // existing file is replaced only when `askReplace` (may be empty: never)
    // says yes. Nothing when the file is not made; `error` (may be null)
    // then holds the system's reason, or ERROR_SUCCESS when the existing
    // file was kept because the asker said no.
    static std::optional<CsvFile> Create(const std::wstring& path, const ReplaceAsker& askReplace,
                                         DWORD* error = nullptr);

    ~CsvFile();
    CsvFile(CsvFile&& other) noexcept;
    CsvFile& operator=(CsvFile&&) = delete;

    const std::wstring& Path() const { return m_path; }
    bool Write(std::string_view bytes);
    // Writes what is buffered and closes; false when any write failed.
    bool Close();
    // Closes without caring for the content and deletes the file.
    void Discard();
    bool Failed() const { return m_failed; }

private:
    CsvFile(HANDLE handle, std::wstring path);
    bool Flush();
    bool WriteAll(std::string_view bytes);

    HANDLE m_handle;
    std::wstring m_path;
    std::string m_buffer;
    bool m_failed = false;
};

// The ".csv" rule: appended when the name has fewer than 4 characters, or
// when it does not end in exactly ".csv" (letter case counts) and the
// result still fits 259 characters.
std::wstring WithCsvExtension(const std::wstring& name);
