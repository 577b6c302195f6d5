#include "Clipboard.h"

#include <cstring>

#include "Seams.h"

namespace {

// Another program may hold the clipboard for a moment (a clipboard manager
// reads every change as soon as it is made, Wine's own included): it is
// asked again a few times before the copy gives up.
constexpr int kOpenAttempts = 20;
constexpr unsigned kOpenPauseMs = 25;

bool OpenSoon(HWND owner) {
    for (int attempt = 1;; ++attempt) {
        if (OpenClipboard(owner)) return true;
        if (attempt == kOpenAttempts) return false;
        seams::RetryPause(kOpenPauseMs);
    }
}

class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) : m_open(OpenSoon(owner)) {}
    ~OpenedClipboard() {
        if (m_open) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool IsOpen() const { return m_open; }

private:
    bool m_open;
};

// Global memory that is freed unless the clipboard took it over.
class GlobalBlock {
public:
    explicit GlobalBlock(SIZE_T bytes) : m_memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)) {}
    ~GlobalBlock() {
        if (m_memory) GlobalFree(m_memory);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    HGLOBAL Get() const { return m_memory; }
    void HandOver() { m_memory = nullptr; }

private:
    HGLOBAL m_memory;
};

}  // namespace

bool CopyTextToClipboard(const std::wstring& text, HWND owner) {
    OpenedClipboard clipboard(owner);
    if (!clipboard.IsOpen()) return false;
    EmptyClipboard();

    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    GlobalBlock block(bytes);
    if (!block.Get()) return false;
    void* target = GlobalLock(block.Get());
    if (!target) return false;
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(block.Get());

    if (!SetClipboardData(CF_UNICODETEXT, block.Get())) return false;
    block.HandOver();  // the system owns the memory now
    return true;
}
