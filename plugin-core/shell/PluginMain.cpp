#include "PluginMain.h"

#include <objbase.h>

#include <memory>

#include "PluginState.h"
#include "SkypeEventHandler.h"
#include "SysTrayIcon.h"
#include "Trace.h"

PluginMain::PluginMain(HINSTANCE module, std::wstring serverPath)
    : m_module(module), m_serverPath(std::move(serverPath)) {}

int PluginMain::LastAttachmentStatus() const {
    std::lock_guard<std::mutex> guard(m_bindingLock);
    return m_binding ? m_binding->LastAttachmentStatus() : m_lastStatus;
}

int PluginMain::Run() {
    // A thread already in the multithreaded apartment refuses; it is then
    // left as it was, without the CoUninitialize that would take away its
    // own use of COM.
    const HRESULT com = CoInitialize(nullptr);
    // A plug-in object left by an earlier run of this process goes first.
    plugin_state::ExchangePluginObject(nullptr).reset();
    int exitCode = 0;
    {
        auto tray = std::make_unique<SysTrayIcon>(m_module);
        if (tray->Created()) {
            m_trayWindow.store(tray->Window());
            // A second start may ask for the window while the account is
            // being attached (its waits serve messages): the tray answers
            // once the outcome is known.
            tray->SetAttachmentSettling(true);
            {
                SkypeEventHandler binding(*tray, m_serverPath);
                m_bound.store(binding.Bound());
                {
                    std::lock_guard<std::mutex> guard(m_bindingLock);
                    m_binding = &binding;
                }
                // Installed after the binding, so its own first attachment
                // starts no timer.
                tray->SetAttachCheck([&binding] { return binding.CheckAttachment(); });
                tray->SetAttachmentSettling(false);
                m_looping.store(true);
                MSG message;
                BOOL got;
                while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1) {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
                m_looping.store(false);
                if (got == 0) exitCode = static_cast<int>(message.wParam);
                // The process ends after this returns, and with it every
                // thread: an open history window closes first, so it keeps
                // its place and panes for the next start.
                plugin_state::WithPluginObject([](IPluginObject& object) { object.CloseHistory(); });
                tray->SetAttachCheck(nullptr);
                std::lock_guard<std::mutex> guard(m_bindingLock);
                m_lastStatus = binding.LastAttachmentStatus();
                m_binding = nullptr;
            }
            m_trayWindow.store(nullptr);
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return exitCode;
}
