#include "NoticeBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ProcessWindows.h"
#include "Seams.h"
#include "UniqueHandle.h"

namespace {

constexpr DWORD kGenerousMs = 30000;

// Looks every 10 ms, up to a generous time, until `done`.
bool WaitUntil(const std::function<bool()>& done) {
    const ULONGLONG end = GetTickCount64() + kGenerousMs;
    while (!done()) {
        if (GetTickCount64() > end) return false;
        Sleep(10);
    }
    return true;
}

// The boxes' handler replaced for one test.
class BoxHandler {
public:
    explicit BoxHandler(seams::MessageBoxHandler handler) { seams::SetMessageBoxHandler(std::move(handler)); }
    ~BoxHandler() { seams::SetMessageBoxHandler(nullptr); }
    BoxHandler(const BoxHandler&) = delete;
    BoxHandler& operator=(const BoxHandler&) = delete;
};

// Notices arrive while a box is up: they follow it one at a time, once
// each; after it closed, the same notice is shown again.
TEST(NoticeBoxes, NoticesArrivingWhileABoxIsUpFollowItOnceEach) {
    NoticeBoxes notices;
    std::mutex lock;
    std::vector<std::wstring> shown;
    std::atomic<int> depth{0}, deepest{0};
    BoxHandler handler([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        deepest = std::max(deepest.load(), ++depth);
        {
            std::lock_guard<std::mutex> guard(lock);
            shown.push_back(text);
        }
        if (text == L"in use") {
            notices.Show(L"in use");  // the one showing
            notices.Show(L"damaged");
            notices.Show(L"damaged");  // one waiting
            notices.Show(L"newer");
        }
        --depth;
        return IDOK;
    });
    const auto count = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return shown.size();
    };
    notices.Show(L"in use");
    ASSERT_TRUE(WaitUntil([&] { return count() == 3 && notices.Idle(); })) << "the notices were not all shown";
    notices.Show(L"in use");
    ASSERT_TRUE(WaitUntil([&] { return count() == 6 && notices.Idle(); })) << "a notice shown before was not shown again";

    EXPECT_EQ(shown, (std::vector<std::wstring>{L"in use", L"damaged", L"newer", L"in use", L"damaged", L"newer"}));
    EXPECT_EQ(deepest, 1) << "a box was shown over another";
}

// Whoever raises a notice goes on while its box is up (the thread that
// attaches the account, the mirror's): the box runs on another thread.
TEST(NoticeBoxes, ShowingANoticeNeverWaitsForItsBox) {
    const UniqueHandle answer(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<DWORD> boxThread{0};
    std::atomic<bool> timedOut{false};
    NoticeBoxes notices;
    BoxHandler handler([&](HWND, const std::wstring&, const std::wstring& caption, UINT flags) {
        boxThread = GetCurrentThreadId();
        EXPECT_EQ(caption, L"Kelvarin");
        EXPECT_EQ(flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
        // Answered by the test once Show has come back; today's boxes on the
        // caller's thread would wait here for the bound.
        timedOut = WaitForSingleObject(answer.Get(), kGenerousMs) != WAIT_OBJECT_0;
        return IDOK;
    });
    notices.Show(L"Please, log on.", MB_ICONINFORMATION);
    SetEvent(answer.Get());
    ASSERT_TRUE(WaitUntil([&] { return boxThread != 0 && notices.Idle(); })) << "the box never closed";
    EXPECT_FALSE(timedOut) << "Show waited for its own box";
    EXPECT_NE(boxThread, GetCurrentThreadId());
}

// A visible message box of this process with the text, or null.
HWND FindBox(const std::wstring& text) {
    const HWND box = testsupport::FindProcessWindow(GetCurrentProcessId(), L"#32770", L"Kelvarin");
    if (!box) return nullptr;
    wchar_t shown[512] = {};
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetWindowTextW(child, shown, 512);
        if (text == shown) return box;
    }
    return nullptr;
}

// A notice whose condition has ended closes its real box, whether the box
// is up already or its window is still being made; one still waiting is
// not shown at all.
TEST(NoticeBoxes, AWithdrawnNoticesBoxClosesByItself) {
    NoticeBoxes notices;
    notices.Show(L"The history is in use.");
    notices.Show(L"Waiting behind it.");
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindBox(L"The history is in use.")) != nullptr; })) << "no box";
    notices.Withdraw(L"Waiting behind it.");
    notices.Withdraw(L"The history is in use.");
    EXPECT_TRUE(WaitUntil([&] { return notices.Idle(); })) << "the withdrawn box stayed up";
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(FindBox(L"Waiting behind it."), nullptr) << "a withdrawn waiting notice was shown";

    // Withdrawn at once: the box may not exist yet when it is.
    for (int round = 0; round < 5; ++round) {
        notices.Show(L"Gone again.");
        notices.Withdraw(L"Gone again.");
        ASSERT_TRUE(WaitUntil([&] { return notices.Idle(); })) << "round " << round << ": the box stayed up";
    }
}

// The box's thread makes top-level windows of other kinds before the box
// (Windows gives a thread's first window a hidden input-method window):
// only the box is taken for the box, so its withdrawal closes it.
TEST(NoticeBoxes, AWithdrawnBoxClosesThoughOtherWindowsCameBeforeIt) {
    struct Case {
        const char* name;
        const wchar_t* windowClass;
        DWORD style, extendedStyle;
    };
    const Case cases[] = {
        {"a hidden pop-up, like the input-method window", L"Static", WS_POPUP, 0},
        {"a visible tool window", L"Static", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW},
        {"a hidden overlapped window", L"Button", WS_OVERLAPPEDWINDOW, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> madeBefore{false};
        BoxHandler handler([&](HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
            const HWND other = CreateWindowExW(c.extendedStyle, c.windowClass, L"Not the box", c.style, 0, 0, 50, 50,
                                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            madeBefore = other != nullptr;
            const int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
            if (other) DestroyWindow(other);
            return answer;
        });
        NoticeBoxes notices;
        notices.Show(L"The history is in use.");
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (box = FindBox(L"The history is in use.")) != nullptr; })) << "no box";
        EXPECT_TRUE(madeBefore) << "the other window was not made";
        notices.Withdraw(L"The history is in use.");
        const bool closed = WaitUntil([&] { return notices.Idle(); });
        EXPECT_TRUE(closed) << "the withdrawn box stayed up";
        // Answered here, so the boxes' end does not wait for ever.
        if (!closed) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
}

// The boxes' owner goes while a box is up (the process ends): the box
// closes and nothing waits for an answer.
TEST(NoticeBoxes, TheirEndClosesTheBoxThatIsUp) {
    auto notices = std::make_unique<NoticeBoxes>();
    notices->Show(L"Up when the owner goes.");
    ASSERT_TRUE(WaitUntil([&] { return FindBox(L"Up when the owner goes.") != nullptr; })) << "no box";
    notices.reset();
    EXPECT_EQ(FindBox(L"Up when the owner goes."), nullptr);
}

}  // namespace
