/*
 * Checks CopyTextToClipboard against the real clipboard. The first test copies short, empty,
 * non-BMP and 100000-character texts and reads each one back. The second test has a helper thread
 * hold the clipboard: while it stays held, the copy pauses 19 times for 25 ms, then gives up and
 * leaves the old text in place. When the holder lets go during the third pause, the copy succeeds.
 */
#include "Clipboard.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ClipboardText.h"
#include "RecordedPauses.h"

namespace {

// A message-only window as clipboard owner: a null owner makes
// SetClipboardData fail after EmptyClipboard.
class OwnerWindow {
public:
    // A message-only STATIC window is never shown and needs no class of its own.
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

using testsupport::ClipboardText;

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

// Another thread holds the clipboard open until told to let go, as another
// program would.
class ClipboardHolder {
public:
    ClipboardHolder()
        : m_thread([this] {
              // Wine's clipboard manager may still be reading the last change.
              bool opened = false;
              // Retries every 10 ms for about five seconds and records whether the open worked, so
              // that the test can tell a busy system from a copy that failed.
              for (int waited = 0; !(opened = OpenClipboard(nullptr) != FALSE) && waited < 5000; waited += 10)
                  Sleep(10);
              std::unique_lock<std::mutex> guard(m_lock);
              m_opened = opened;
              m_holding = true;
              m_changed.notify_all();
              m_changed.wait(guard, [this] { return m_release; });
              if (opened) CloseClipboard();
              m_closed = true;
              m_changed.notify_all();
          }) {
        // The constructor returns only once the thread has tried to open the clipboard, so the
        // copy under test starts against a clipboard that is already held.
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_holding; });
    }
    // Release waits until the clipboard is closed, and the flags stay set once they are set, so
    // releasing again here after a test already did is harmless and join cannot hang.
    ~ClipboardHolder() {
        Release();
        m_thread.join();
    }
    bool Opened() const { return m_opened; }
    // Returns once the clipboard is closed again.
    void Release() {
        std::unique_lock<std::mutex> guard(m_lock);
        m_release = true;
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return m_closed; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_opened = false, m_holding = false, m_release = false, m_closed = false;
    std::thread m_thread;
};

TEST(CopyTextToClipboard, WaitsForAMomentaryHolderAndGivesUpOnOneThatStays) {
    OwnerWindow owner;
    ASSERT_TRUE(CopyTextToClipboard(L"before", owner.Get()));
    testsupport::RecordedPauses pauses;
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Opened()) << "the holder thread could not open the clipboard";
        EXPECT_FALSE(CopyTextToClipboard(L"after", owner.Get()));
    }
    // Twenty attempts with a pause between each pair give 19 pauses of 25 ms, and none after the
    // last attempt.
    EXPECT_EQ(pauses.Pauses(), std::vector<unsigned>(19, 25u));
    // The clipboard is emptied only after it was opened, so the failed copy must leave "before" in
    // place.
    EXPECT_EQ(ClipboardText().value_or(L"<none>"), L"before");

    pauses.Clear();
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.Opened());
        // Release blocks until the holder has closed the clipboard, so the attempt after the third
        // pause is able to open it.
        pauses.OnPause([&](std::size_t number) {
            if (number == 3) holder.Release();
        });
        EXPECT_TRUE(CopyTextToClipboard(L"after", owner.Get()));
        pauses.OnPause(nullptr);
    }
    EXPECT_GE(pauses.Pauses().size(), 3u) << "the copy did not wait for the holder";
    EXPECT_EQ(ClipboardText().value_or(L"<none>"), L"after");
}

}  // namespace
