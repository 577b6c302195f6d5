/*
 * Tests the user readers against fake messenger objects: the display-name fallback, that a
 * collection's handles keep their item order, and that every failure surfaces as a _com_error
 * carrying the expected HRESULT.
 */
#include "MessengerUsers.h"

#include <gtest/gtest.h>
#include <comdef.h>

#include <functional>

#include "FakeMessenger.h"

namespace {

using namespace fakemessenger;

// Returns the HRESULT of the _com_error the call throws, or S_OK when it throws none, so each
// failure case is a single comparison.
HRESULT ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const _com_error& error) {
        return error.Error();
    }
    return S_OK;
}

TEST(MessengerUsers, DisplayNameFallsBackToFullNameThenHandle) {
    struct Case {
        std::wstring display, full, expected;
    };
    const Case cases[] = {
        {L"Shown", L"Full Name", L"Shown"},
        {L"", L"Full Name", L"Full Name"},
        {L"", L"", L"handle.1"},
    };
    for (const Case& c : cases) {
        auto user = MakeUser(L"handle.1", c.display, c.full);
        EXPECT_EQ(GetUserDisplayName(user.Get()), c.expected);
        EXPECT_EQ(GetUserHandle(user.Get()), L"handle.1");
    }
}

TEST(MessengerUsers, HandlesOfACollectionInOrder) {
    auto users = winlib::MakeObject<FakeUserCollection>();
    // The handles are added out of alphabetical order to show the result keeps the collection's
    // order and is not sorted.
    for (const wchar_t* handle : {L"b", L"a", L"c"}) users->items.emplace_back(MakeUser(handle, handle));
    EXPECT_EQ(UserCollectionToHandles(users.Get()), (std::vector<std::wstring>{L"b", L"a", L"c"}));
}

TEST(MessengerUsers, FailuresAreComErrors) {
    auto failing = MakeUser(L"x", L"X");
    failing->failWith = E_ACCESSDENIED;
    auto users = winlib::MakeObject<FakeUserCollection>();
    users->items.emplace_back(MakeUser(L"a", L"A"));
    users->items.emplace_back(MakeUser(L"b", L"B"));
    // nullAt set to 2 makes the second item come back missing; the loop reads item 1 first, then
    // GetUserHandle's RequireCom throws E_POINTER.
    users->nullAt = 2;
    auto failingCount = winlib::MakeObject<FakeUserCollection>();
    failingCount->failWith = E_FAIL;

    EXPECT_EQ(ErrorOf([] { GetUserDisplayName(nullptr); }), E_POINTER);
    EXPECT_EQ(ErrorOf([] { GetUserHandle(nullptr); }), E_POINTER);
    EXPECT_EQ(ErrorOf([] { UserCollectionToHandles(nullptr); }), E_POINTER);
    // failWith makes the user's getters fail, and the first getter's HRESULT must reach the caller
    // unchanged.
    EXPECT_EQ(ErrorOf([&] { GetUserDisplayName(failing.Get()); }), E_ACCESSDENIED);
    EXPECT_EQ(ErrorOf([&] { UserCollectionToHandles(users.Get()); }), E_POINTER) << "a missing item";
    EXPECT_EQ(ErrorOf([&] { UserCollectionToHandles(failingCount.Get()); }), E_FAIL);
}

}  // namespace
