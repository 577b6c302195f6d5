#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ApplyOptions.h"
#include "StoreAndWatcher.h"

// Stand-ins for the apply's tests: file operations that fail on demand, a
// store that can be stopped from opening, settings files that count their
// writes and a window that records the messages it gets.
namespace applytest {

// The real file system, with one scripted fault and a fake second volume.
class ScriptedFiles : public IFileOperations {
public:
    enum class Step { None, Identify, CreateFolder, CopyNew, Rename, Delete };
    struct Fault {
        Step step = Step::None;
        std::wstring pathPart;  // only paths holding this text
        DWORD error = ERROR_SUCCESS;
        bool halfCopy = false;  // CopyNew writes half the file before failing
    };

    DWORD Identify(const std::wstring& path, FileIdentity& identity) override;
    DWORD CreateFolder(const std::wstring& folder) override;
    DWORD CopyNew(const std::wstring& from, const std::wstring& to) override;
    DWORD Rename(const std::wstring& from, const std::wstring& to) override;
    DWORD Delete(const std::wstring& path) override;

    Fault fault;
    // Paths holding this text report another volume serial.
    std::wstring otherVolume;
    std::vector<std::wstring> log;

private:
    bool Hits(Step step, const std::wstring& path) const;
    WindowsFileOperations m_real;
};

// The real store, with hooks around its steps and paths it refuses to open.
class HookedStore : public IHistoryStoreControl {
public:
    void Close() override;
    bool Open(const std::wstring& path) override;
    std::wstring Unusable(const std::wstring& path) override { return m_real.Unusable(path); }

    std::wstring refuse;  // Open fails for this path
    std::function<void()> afterClose;
    std::function<void()> beforeOpen;
    std::vector<std::wstring> opened;

private:
    PluginHistoryStore m_real;
};

// Passes every call on and counts the writes.
class CountingIni : public IIniFile {
public:
    explicit CountingIni(IIniFile& inner) : m_inner(inner) {}
    std::wstring GetString(const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue) override {
        return m_inner.GetString(section, key, defaultValue);
    }
    int WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value) override {
        ++writes;
        return m_inner.WriteString(section, key, value);
    }
    int DeleteSection(const std::wstring& section) override {
        ++writes;
        return m_inner.DeleteSection(section);
    }
    int writes = 0;

private:
    IIniFile& m_inner;
};

// A message-only window of the calling thread that records every message in
// the plug-in's range.
class RecordingWindow {
public:
    RecordingWindow();
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND Handle() const { return m_window; }
    std::vector<UINT> messages;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_window = nullptr;
};

// The six reload messages in their order.
std::vector<UINT> ReloadMessages();

// Holds a file open with the given share mode until released.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Take(const std::wstring& path, DWORD share);
    void Release();

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
};

// The names in a folder, sorted; "." and ".." left out.
std::vector<std::wstring> FolderNames(const std::wstring& folder);

}  // namespace applytest
