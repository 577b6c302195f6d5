#include "Clipboard.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// A message-only window as clipboard owner: a null owner makes
// SetClipboardData fail after EmptyClipboard.
class OwnerWindow {
public:
    OwnerWindow()
        : m_window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr)) {}
    ~OwnerWindow() {
        if (m_window) DestroyWindow(m_window);
    }
    HWND Get() const { return m_window; }

private:
    HWND m_window;
};

// The clipboard's text, or nothing when it cannot be opened (for instance
// because someone left it open) or holds no text.
std::optional<std::wstring> ClipboardText() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = std::wstring(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

TEST(CopyTextToClipboard, PlacesTheTextAndClosesTheClipboard) {
    OwnerWindow owner;
    ASSERT_NE(owner.Get(), nullptr);
    const std::wstring texts[] = {L"hello", L"", L"\u0416\u0430\u043D\u043D\u0430 \u4E2D\U0001F600",
                                  std::wstring(100000, L'x')};
    for (const auto& text : texts) {
        ASSERT_TRUE(CopyTextToClipboard(text, owner.Get())) << text.size();
        auto placed = ClipboardText();
        ASSERT_TRUE(placed.has_value()) << "clipboard left open or empty";
        EXPECT_EQ(*placed, text);
    }
}

TEST(CopyTextToClipboard, FalseWhenTheClipboardCannotBeOpened) {
    OwnerWindow owner;
    ASSERT_TRUE(CopyTextToClipboard(L"before", owner.Get()));

    // Another thread holds the clipboard open until told to let go.
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    bool release = false;
    bool opened = false;
    std::thread holder([&] {
        opened = OpenClipboard(nullptr) != FALSE;
        {
            std::unique_lock<std::mutex> guard(lock);
            holding = true;
            changed.notify_all();
            changed.wait(guard, [&] { return release; });
        }
        if (opened) CloseClipboard();
    });
    bool copied = true;
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return holding; });
    }
    if (opened) copied = CopyTextToClipboard(L"after", owner.Get());
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
        changed.notify_all();
    }
    holder.join();

    ASSERT_TRUE(opened) << "the holder thread could not open the clipboard";
    EXPECT_FALSE(copied);
    EXPECT_EQ(ClipboardText().value_or(L"<none>"), L"before");
}

}  // namespace
