#pragma once
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "PluginObject.h"
#include "TempDir.h"

// Stand-ins shared by the tray and shell tests.
namespace shelltest {

// Records every notification-area call (with the calling thread) and
// answers as the shell does: adding an icon already there fails.
class NotificationRecorder {
public:
    struct Call {
        DWORD message;
        NOTIFYICONDATAW data;
        DWORD thread;
    };
    NotificationRecorder();
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    std::vector<Call> Calls() const;
    size_t Count() const;
    std::vector<DWORD> Messages(size_t from = 0) const;
    bool Present() const;

private:
    mutable std::mutex m_lock;
    std::vector<Call> m_calls;
    bool m_present = false;
};

// Installs a plug-in object factory whose objects record what is asked of
// them and on which thread they were made and deleted.
class FakePluginObjects {
public:
    struct Event {
        std::wstring what;  // "made", "deleted", "open:<identities joined by |>", "close history"
        DWORD thread;
    };
    FakePluginObjects();
    ~FakePluginObjects();
    FakePluginObjects(const FakePluginObjects&) = delete;
    FakePluginObjects& operator=(const FakePluginObjects&) = delete;

    std::vector<Event> Events() const;
    std::vector<std::wstring> What() const;
    // Runs as each object is made, before it exists.
    std::function<void()> whileMaking;
    int Alive() const;
    void Record(const std::wstring& what);

private:
    mutable std::mutex m_lock;
    std::vector<Event> m_events;
    int m_alive = 0;
};

// The plug-in's settings files in a folder of their own (PluginSettings.ini
// naming it), with the update check and the first-run state chosen.
class SettingsFolder {
public:
    SettingsFolder();
    ~SettingsFolder();
    void Set(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    void SetCheckUpdates(bool on) { Set(L"Update", L"CheckUpdates", on ? L"1" : L"0"); }
    // First run: nothing stored; otherwise the program's time as the
    // history window stores it.
    void SetFirstRun(bool firstRun);
    const std::wstring& Path() const { return m_dir.Path(); }

private:
    testsupport::TempDir m_dir;
};

}  // namespace shelltest
