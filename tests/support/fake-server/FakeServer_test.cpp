// The fake server library itself: what its root and accounts answer, the
// scripted failures, and its events on both kinds of thread.
#include "FakeServer.h"

#include <gtest/gtest.h>

#include <ocidl.h>

#include "BStr.h"
#include "ComPtr.h"
#include "EventDispids.h"
#include "RecordingSink.h"
#include "RelvabindLib.h"

namespace {

using testsupport::FakeServer;
using winlib::ComPtr;

// Fetches the root through the export, as the plug-in does. Any failure, including an absent
// export, leaves the pointer null, which the tests check directly.
ComPtr<IPellimor> Root(const FakeServer& server) {
    using GetObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(server.Module(), "DllGetClassObjectWithoutReg")));
    ComPtr<IPellimor> root;
    if (get) get(CLSID_Pellimor, IID_IPellimor, reinterpret_cast<void**>(root.Out()));
    return root;
}

// Returns the Advise cookie, or 0 when the source has no container or the connection point is not
// found. Tests assert a non-zero cookie to know the sink is connected.
template <const IID* Iid>
DWORD Connect(IUnknown* source, winlibtest::RecordingSink<Iid>* sink) {
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IUnknown>(source).As(container);
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    if (container && SUCCEEDED(container->FindConnectionPoint(*Iid, point.Out())))
        point->Advise(static_cast<IDispatch*>(sink), &cookie);
    return cookie;
}

TEST(FakeServer, RootAndAccountAnswerAsScripted) {
    FakeServer server;
    const int alice = server.AddAccount(L"alice", L"alice.user", 3);
    ComPtr<IPellimor> root = Root(server);
    ASSERT_TRUE(root);
    ComPtr<ISkype> account;
    // S_OK with no object, because the reset left firstOnline at -1.
    ASSERT_EQ(root->get_FirstOnlineSkype(account.Out()), S_OK);
    EXPECT_FALSE(account) << "none online until scripted";
    server.SetFirstOnline(alice);
    ASSERT_EQ(root->get_FirstOnlineSkype(account.Out()), S_OK);
    ASSERT_TRUE(account);
    winlib::BStr handle;
    ASSERT_EQ(account->get_CurrentUserHandle(handle.Out()), S_OK);
    EXPECT_EQ(handle.Str(), L"alice");
    TAttachmentStatus status;
    ASSERT_EQ(account->get_AttachmentStatus(&status), S_OK);
    EXPECT_EQ(status, apiAttachNotAvailable);

    // With times 1 only the next call fails. The count of 3 covers the earlier success, the
    // failure and the call after it, since Enter counts before failing.
    server.FailMember(L"CurrentUserHandle", E_ACCESSDENIED, 1);
    EXPECT_EQ(account->get_CurrentUserHandle(handle.Out()), E_ACCESSDENIED);
    EXPECT_EQ(account->get_CurrentUserHandle(handle.Out()), S_OK) << "failed once only";
    EXPECT_EQ(server.Calls(L"CurrentUserHandle"), 3);
    // The default -1 fails every later root request; the next test's FakeServer constructor resets
    // it.
    server.FailMember(L"DllGetClassObjectWithoutReg", E_FAIL);
    EXPECT_FALSE(Root(server));
}

TEST(FakeServer, EventsOnTheCallersAndOnAnMtaThread) {
    FakeServer server;
    const int alice = server.AddAccount(L"alice", L"alice.user", 0);
    server.SetFirstOnline(alice);
    ComPtr<IPellimor> root = Root(server);
    ComPtr<ISkype> account;
    ASSERT_EQ(root->get_FirstOnlineSkype(account.Out()), S_OK);
    auto accountSink = winlib::MakeObject<winlibtest::RecordingSink<&DIID__ISkypeEvents>>();
    auto rootSink = winlib::MakeObject<winlibtest::RecordingSink<&DIID__ISkypeCollEvents>>();
    ASSERT_NE(Connect(account.Get(), accountSink.Get()), 0u);
    ASSERT_NE(Connect(root.Get(), rootSink.Get()), 0u);
    EXPECT_EQ(server.SinkCount(alice), 1);
    EXPECT_EQ(server.SinkCount(-1), 1);
    std::vector<DWORD> threads;
    // Records the thread each account event arrives on, to tell caller-thread raises from
    // new-thread raises.
    accountSink->SetAction([&](const winlibtest::RecordedCall&) { threads.push_back(GetCurrentThreadId()); });

    // Each of the four events is raised once on the test's thread and once on a new MTA thread.
    // The account sink sees 3 kinds times 2 passes, which is 6 calls, and the root sink sees 2.
    for (bool onMta : {false, true}) {
        EXPECT_EQ(server.Fire(alice, skype_events::AttachmentStatus, L"alice", 4, onMta), S_OK);
        EXPECT_EQ(server.Fire(alice, skype_events::NewMessages, L"", 10, onMta, L"", 12), S_OK);
        EXPECT_EQ(server.Fire(alice, skype_events::ConversationDisplayname, L"#alice/$bob", 0, onMta, L"Chat"), S_OK);
        EXPECT_EQ(server.Fire(-1, skype_coll_events::OnChangeOnlineStatus, L"alice", 3, onMta), S_OK);
    }
    // An unknown dispid and an unknown account both return E_INVALIDARG and raise nothing, so the
    // counts stay at 6 and 2.
    EXPECT_EQ(server.Fire(alice, 99, L"", 0, false), E_INVALIDARG);
    EXPECT_EQ(server.Fire(7, skype_events::AttachmentStatus, L"", 0, false), E_INVALIDARG);

    const auto calls = accountSink->Calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].dispid, 4);
    EXPECT_EQ(std::wstring(calls[0].args[0].bstrVal), L"alice");
    EXPECT_EQ(calls[0].args[1].lVal, 4);
    EXPECT_EQ(calls[1].dispid, 37);
    EXPECT_EQ(calls[1].args[0].lVal, 10);
    EXPECT_EQ(calls[1].args[1].lVal, 12);
    EXPECT_EQ(calls[2].dispid, 36);
    ASSERT_EQ(calls[2].args[0].vt, VT_DISPATCH);
    ComPtr<IConversation> conversation;
    ComPtr<IDispatch>(calls[2].args[0].pdispVal).As(conversation);
    ASSERT_TRUE(conversation);
    winlib::BStr identity;
    conversation->get_Handle(identity.Out());
    EXPECT_EQ(identity.Str(), L"#alice/$bob");
    EXPECT_EQ(std::wstring(calls[2].args[1].bstrVal), L"Chat");
    ASSERT_EQ(threads.size(), 6u);
    // threads[0] to threads[2] come from the caller's pass. threads[3] is the first raise on the
    // new thread.
    EXPECT_EQ(threads[0], GetCurrentThreadId());
    EXPECT_NE(threads[3], GetCurrentThreadId());
    EXPECT_EQ(rootSink->CallCount(), 2u);
    EXPECT_EQ(rootSink->Calls()[0].dispid, 10);
}

TEST(FakeServer, AttachSetsTheStatusAndFiresOnTheCallersThread) {
    FakeServer server;
    const int alice = server.AddAccount(L"alice", L"alice.user", 3);
    server.SetFirstOnline(alice);
    // Attach is scripted to set status 0 and raise the event.
    server.SetAttachResult(alice, 0, true);
    ComPtr<ISkype> account;
    ASSERT_EQ(Root(server)->get_FirstOnlineSkype(account.Out()), S_OK);
    auto sink = winlib::MakeObject<winlibtest::RecordingSink<&DIID__ISkypeEvents>>();
    Connect(account.Get(), sink.Get());
    ASSERT_EQ(account->Attach(8, VARIANT_FALSE), S_OK);
    TAttachmentStatus status;
    account->get_AttachmentStatus(&status);
    EXPECT_EQ(status, apiAttachSuccess);
    // A count of 1 right after Attach shows the event was raised on this thread before the call
    // returned.
    ASSERT_EQ(sink->CallCount(), 1u) << "raised before Attach returned";
    EXPECT_EQ(sink->Calls()[0].args[1].lVal, 0);
}

}  // namespace
