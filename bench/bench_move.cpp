// Moving the history database to another folder, as the Options dialog
// does: across volumes (copied to a temporary name, flushed, put in place)
// against CopyFileW of the same file plus a flush, and within one volume
// (renamed).
#include <windows.h>

#include <cstdio>
#include <chrono>
#include <exception>
#include <vector>
#include <string>

#include "BenchSupport.h"
#include "FileMove.h"
#include "FileOperations.h"
#include "HistoryGenerator.h"
#include "UniqueHandle.h"

namespace {

// The real file system, with the destination folder on a volume of its own
// so the move takes its copy path.
class OtherVolumeFiles : public WindowsFileOperations {
public:
    explicit OtherVolumeFiles(std::wstring destination) : m_destination(std::move(destination)) {}
    DWORD Identify(const std::wstring& path, FileIdentity& identity) override {
        const DWORD result = WindowsFileOperations::Identify(path, identity);
        if (result == ERROR_SUCCESS && path.rfind(m_destination, 0) == 0) identity.volumeSerial ^= 1;
        return result;
    }

private:
    std::wstring m_destination;
};

void Check(DWORD error, const char* what) {
    if (error != ERROR_SUCCESS) throw std::runtime_error(std::string(what) + " failed: " + std::to_string(error));
}

void CopyAndFlush(const std::wstring& from, const std::wstring& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) Check(GetLastError(), "CopyFileW");
    UniqueHandle copy(CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (copy.Get() == INVALID_HANDLE_VALUE || !FlushFileBuffers(copy.Get())) Check(GetLastError(), "flush");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        bench::HistoryOptions options;
        // About 1 GB of history.
        options.messages = context.Number(L"--messages", 8000000);
        const int repeats = context.Repeats(3);
        double generationMs = 0;
        const std::wstring generated = bench::CachedHistory(context, options, generationMs);

        const std::wstring work = context.CacheDir() + L"\\move-work\\";
        const std::wstring from = work + L"Old\\tovralin.db";
        const std::wstring toFolder = work + L"New\\";
        const std::wstring to = toFolder + L"tovralin.db";
        const std::wstring raw = toFolder + L"raw.db";
        WindowsFileOperations files;
        Check(files.CreateFolder(work + L"Old\\"), "create folder");
        Check(files.CreateFolder(toFolder), "create folder");
        DeleteFileW(from.c_str());
        DeleteFileW(to.c_str());
        DeleteFileW(raw.c_str());
        if (!CopyFileW(generated.c_str(), from.c_str(), FALSE)) Check(GetLastError(), "copy the history");

        WIN32_FILE_ATTRIBUTE_DATA info{};
        GetFileAttributesExW(from.c_str(), GetFileExInfoStandard, &info);
        const double megabytes =
            ((static_cast<double>(info.nFileSizeHigh) * 4294967296.0) + info.nFileSizeLow) / (1024.0 * 1024.0);
        bench::PrintValue("history_size", megabytes, "MB");

        OtherVolumeFiles acrossVolumes(toFolder);
        // The two copies take turns, so both see the same state of the
        // system's cache and disk; each copy is deleted untimed.
        std::vector<double> copyTimes, rawTimes;
        for (int run = 0; run < repeats; ++run) {
            {
                FileMove move(acrossVolumes, from, to);
                const auto started = std::chrono::steady_clock::now();
                Check(move.Run(), "move");
                copyTimes.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
                // Undone when it goes: the copy is deleted, the source stays.
            }
            const auto started = std::chrono::steady_clock::now();
            CopyAndFlush(from, raw);
            rawTimes.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
            DeleteFileW(raw.c_str());
        }
        const double copyMs = bench::Median(copyTimes);
        const double rawMs = bench::Median(rawTimes);
        bench::PrintRatio("move_copy", copyMs, rawMs);

        const double renameMs = bench::MedianMs(repeats, [&] {
            FileMove there(files, from, to);
            Check(there.Run(), "rename");
            there.Commit();
            FileMove back(files, to, from);
            Check(back.Run(), "rename back");
            back.Commit();
        });
        // Each run renamed there and back.
        bench::PrintValue("move_rename", renameMs / 2, "ms");
        DeleteFileW(from.c_str());
        RemoveDirectoryW((work + L"Old").c_str());
        RemoveDirectoryW((work + L"New").c_str());
        RemoveDirectoryW(work.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench move: %s\n", error.what());
        return 1;
    }
}
