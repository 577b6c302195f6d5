#pragma once
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

// When a download gives up: at its deadline, or as soon as its owner asks.
struct DownloadStop {
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    const std::atomic<bool>* cancelled = nullptr;

    bool Due() const {
        return (cancelled && cancelled->load()) || std::chrono::steady_clock::now() >= deadline;
    }
};

// Downloads the address into the file (URLDownloadToFileW, which also takes
// file:/// addresses), or hands the work to the installed handler. The
// system download is aborted the next time it reports progress once `stop`
// is due. An HRESULT as URLDownloadToFileW answers it.
HRESULT DownloadToFile(const std::wstring& address, const std::wstring& file, const DownloadStop& stop);

// Tests replace the download; an empty handler restores the real one.
using DownloadHandler =
    std::function<HRESULT(const std::wstring& address, const std::wstring& file, const DownloadStop& stop)>;
void SetDownloadHandler(DownloadHandler handler);
