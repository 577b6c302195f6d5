#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

class SkypeEventHandler;

// The plug-in's life on the host's main thread, as StartPlugin runs it:
// COM for the thread, the tray window, the binding to the server library at
// `serverPath`, the message loop until WM_QUIT, then the binding and the
// tray torn down again. The plug-in object, once made, is not torn down
// here (the host ends its process next).
class PluginMain {
public:
    PluginMain(HINSTANCE module, std::wstring serverPath);
    PluginMain(const PluginMain&) = delete;
    PluginMain& operator=(const PluginMain&) = delete;

    // Runs on the calling thread until the loop ends; the loop's exit code.
    int Run();

    // Readable from any thread while Run runs: the tray window (null before
    // it exists and after it is gone) and the attachment status last handled.
    HWND TrayWindow() const { return m_trayWindow.load(); }
    int LastAttachmentStatus() const;
    // Whether the server's root object was obtained.
    bool Bound() const { return m_bound.load(); }
    // Whether the message loop runs (the binding is made).
    bool Looping() const { return m_looping.load(); }

private:
    HINSTANCE m_module;
    std::wstring m_serverPath;
    std::atomic<HWND> m_trayWindow{nullptr};
    mutable std::mutex m_bindingLock;
    const SkypeEventHandler* m_binding = nullptr;  // while it exists
    int m_lastStatus = -1;                         // once it is gone
    std::atomic<bool> m_bound{false};
    std::atomic<bool> m_looping{false};
};
