#include "NoticeBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Seams.h"

namespace {

// A box's modal loop runs posted work, so notices arrive while one is up:
// they follow it one at a time, once each; after it closed, the same notice
// is shown again.
TEST(NoticeBoxes, NoticesArrivingWhileABoxIsUpFollowItOnceEach) {
    NoticeBoxes notices;
    std::vector<std::wstring> shown;
    int depth = 0, deepest = 0;
    seams::SetMessageBoxHandler([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        shown.push_back(text);
        deepest = std::max(deepest, ++depth);
        if (text == L"in use") {
            notices.Show(L"in use");  // the one showing
            notices.Show(L"damaged");
            notices.Show(L"damaged");  // one waiting
            notices.Show(L"newer");
        }
        --depth;
        return IDOK;
    });
    notices.Show(L"in use");
    const std::vector<std::wstring> first = shown;
    notices.Show(L"in use");
    seams::SetMessageBoxHandler(nullptr);

    EXPECT_EQ(first, (std::vector<std::wstring>{L"in use", L"damaged", L"newer"}));
    EXPECT_EQ(deepest, 1) << "a box was shown over another";
    EXPECT_EQ(shown.size(), 6u) << "a notice shown before was not shown again";
}

}  // namespace
