/*
 * Downloads an address into a file, either through the system URL download or through a handler
 * installed by tests. The handler lives in a global guarded by a mutex. DownloadToFile copies it
 * and calls the copy outside the lock. For the system download, a callback on the stack answers
 * each status report with E_ABORT once the stop is due.
 */
#include "Download.h"

#include <urlmon.h>

#include <mutex>


namespace {

std::mutex g_handlerLock;
DownloadHandler g_handler;

// Asks the system download to stop once it is due. Lives on the stack of
// the downloading call, which holds it for the whole download.
class StopCallback final : public IBindStatusCallback {
public:
    explicit StopCallback(const DownloadStop& stop) : m_stop(stop) {}

    // Only IUnknown and IBindStatusCallback are offered.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IBindStatusCallback)) {
            *out = static_cast<IBindStatusCallback*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Owned by the calling frame, not by references.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP OnStartBinding(DWORD, IBinding*) override { return Answer(); }
    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD) override { return S_OK; }
    STDMETHODIMP OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override { return Answer(); }
    STDMETHODIMP OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
    STDMETHODIMP GetBindInfo(DWORD*, BINDINFO*) override { return S_OK; }
    STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return Answer(); }
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

private:
    // Consulted on start, on progress and on each piece of data. E_ABORT at any of these aborts
    // the system download.
    HRESULT Answer() const { return m_stop.Due() ? E_ABORT : S_OK; }

    // A reference only: the stop must outlive the callback, which holds because both live in the
    // same DownloadToFile call.
    const DownloadStop& m_stop;
};

}  // namespace

HRESULT DownloadToFile(const std::wstring& address, const std::wstring& file, const DownloadStop& stop) {
    DownloadHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_handlerLock);
        // Copying under the lock and calling afterwards keeps a concurrent SetDownloadHandler from
        // destroying the handler mid-call. It also lets the handler install another one without
        // deadlock.
        handler = g_handler;
    }
    if (handler) return handler(address, file, stop);
    // A stop that is already due starts nothing.
    if (stop.Due()) return E_ABORT;
    StopCallback callback(stop);
    return URLDownloadToFileW(nullptr, address.c_str(), file.c_str(), 0, &callback);
}

void SetDownloadHandler(DownloadHandler handler) {
    std::lock_guard<std::mutex> guard(g_handlerLock);
    g_handler = std::move(handler);
}
