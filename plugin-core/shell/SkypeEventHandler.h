#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "ComObject.h"
#include "ComPtr.h"
#include "DispEventSink.h"
#include "RelvabindLib.h"
#include "SysTrayIcon.h"

// The server's events as the plug-in's sinks receive them, on whatever
// thread the server fires: each copies its arguments and posts them to the
// tray window, nothing else. The sink object carries the target window, so
// a late event after the handler has gone only meets a closed window.
class TrayPoster {
public:
    std::atomic<HWND> window{nullptr};

    void OnAttachmentStatus(BSTR handle, long status);
    void OnChangeOnlineStatus(BSTR handle, long status);
};

template <const IID* EventIid>
class PostingSink : public TrayPoster, public winlib::DispEventSink<TrayPoster, EventIid> {
public:
    using Sink = winlib::DispEventSink<TrayPoster, EventIid>;
    explicit PostingSink(typename Sink::Map map) : Sink(*this, map) {}
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {
            winlib::Entry<PostingSink, IDispatch>(),
            winlib::EntryAs<PostingSink, IDispatch>(*EventIid),
        };
        return table;
    }
};

// Binds the plug-in to the server library without registration, follows
// one messenger account and turns its attachment into the plug-in's life:
// attached, the tray shows the account and the plug-in object exists; not
// attached, both go away; refused, the plug-in quits.
//
// Sink 111 listens to the followed account's _ISkypeEvents (DISPID 4,
// AttachmentStatus), sink 112 to the root's _ISkypeCollEvents (DISPID 10,
// OnChangeOnlineStatus). Both only post to the tray window; every handler
// below runs on the tray window's thread, also for events the server fires
// on that thread inside ISkype::Attach. The attach lock is taken only to
// read or change the followed account; no server call is made under it.
class SkypeEventHandler : private IAttachmentEvents {
public:
    // Loads the server library from `serverPath` (a full path) and follows
    // the account FirstOnlineSkype answers; any failure leaves the plug-in
    // running without an account, silently.
    SkypeEventHandler(SysTrayIcon& tray, const std::wstring& serverPath);
    ~SkypeEventHandler();
    SkypeEventHandler(const SkypeEventHandler&) = delete;
    SkypeEventHandler& operator=(const SkypeEventHandler&) = delete;

    void AttachmentStatus(const std::wstring& handle, long status) override;
    void OnChangeOnlineStatus(const std::wstring& handle, long status) override;
    // The tray's attach check: the followed account's status after asking
    // it to attach when it is not; -1 without an account or on a failure.
    int CheckAttachment();
    // Runs the attach check once (when the tray has one): attached starts
    // timer 1, refused ends the plug-in.
    void StartAttachCheck();

    // The status last handled (4 kept as 0), -1 before any; from any thread.
    int LastAttachmentStatus() const { return m_lastStatus.load(); }
    bool Bound() const { return static_cast<bool>(m_root); }

private:
    void Bind(const std::wstring& serverPath);
    void FollowAccount(winlib::ComPtr<ISkype> account);
    void DropAccount();

    SysTrayIcon& m_tray;
    HMODULE m_server = nullptr;  // never freed: the server's objects and threads live on
    winlib::ComPtr<IPellimor> m_root;
    winlib::ObjectPtr<PostingSink<&DIID__ISkypeEvents>> m_accountSink;     // sink 111
    winlib::ObjectPtr<PostingSink<&DIID__ISkypeCollEvents>> m_rootSink;    // sink 112
    std::atomic<int> m_lastStatus{-1};
};

// The server library beside the host program: its folder + "Relvabind.dll".
std::wstring DefaultServerPath();
