/*
 * Exercises the account and collection event proxies through fake containers and recording sinks.
 * Each firing operation is checked for its dispid, the DISPATCH_METHOD flag, its argument
 * variants, its debug trace and the references it gives back. Further tests cover firing with no
 * sink, delivery in connection order, a failing sink, a sink of the wrong interface, a handler
 * that disconnects itself during delivery, and delivery while other threads connect and disconnect
 * listeners. Connect and Disconnect go through FindConnectionPoint, Advise and Unadvise as a
 * client would, and ExpectArgs compares the recorded variants by type.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <thread>

#include "BStr.h"
#include "CountingObject.h"
#include "DispEventSink.h"
#include "RecordingSink.h"
#include "SeamFakes.h"
#include "SkypeCollEvents.h"
#include "SkypeEvents.h"

using winlib::BStr;
using winlib::ComPtr;
using winlibtest::CountingObject;
using winlibtest::Journal;
using winlibtest::RecordedCall;

namespace {

// Stand-ins for the account and root objects: just their event sources.
class FakeAccount : public winlib::ObjectRoot,
                    public winlib::ConnectionPointContainer,
                    public CProxy_ISkypeEvents<FakeAccount> {
public:
    // Offers a single connection point, the one the account events are fired through.
    FakeAccount() : ConnectionPointContainer({&DIID__ISkypeEvents}) {}
    // Only IConnectionPointContainer is listed, which is all that Connect and FindConnectionPoint
    // need.
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {winlib::Entry<FakeAccount, IConnectionPointContainer>()};
        return table;
    }
};

// Same shape as FakeAccount, but its one connection point is for the collection events, so the
// root test can show that the two kinds of sink do not mix.
class FakeRoot : public winlib::ObjectRoot,
                 public winlib::ConnectionPointContainer,
                 public CProxy_ISkypeCollEvents<FakeRoot> {
public:
    FakeRoot() : ConnectionPointContainer({&DIID__ISkypeCollEvents}) {}
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {winlib::Entry<FakeRoot, IConnectionPointContainer>()};
        return table;
    }
};

using AccountSink = winlibtest::RecordingSink<&DIID__ISkypeEvents>;
using RootSink = winlibtest::RecordingSink<&DIID__ISkypeCollEvents>;

// Uses EXPECT rather than ASSERT, so a failed lookup or Advise is reported and the test carries
// on; the returned cookie is what Disconnect must be given later.
template <class Source>
DWORD Connect(Source& source, REFIID events, IDispatch* sink) {
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(source.FindConnectionPoint(events, point.Out()), S_OK);
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(sink, &cookie), S_OK);
    return cookie;
}

// Looks the point up again instead of keeping it from Connect, and hands the Unadvise result back
// for the caller to check.
template <class Source>
HRESULT Disconnect(Source& source, REFIID events, DWORD cookie) {
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(source.FindConnectionPoint(events, point.Out()), S_OK);
    return point->Unadvise(cookie);
}

// One expected argument: its variant type and value.
struct Arg {
    VARTYPE vt;
    long number = 0;
    std::wstring text;
    IDispatch* object = nullptr;
};
Arg Text(std::wstring text) { return {VT_BSTR, 0, std::move(text), nullptr}; }
Arg Number(long number) { return {VT_I4, number, {}, nullptr}; }
Arg Object(IDispatch* object) { return {VT_DISPATCH, 0, {}, object}; }

// An ASSERT here leaves only this helper, so a count or type mismatch stops the comparison of the
// remaining arguments while the calling test goes on with its own checks.
void ExpectArgs(const RecordedCall& call, const std::vector<Arg>& expected, const char* what) {
    ASSERT_EQ(call.args.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        const winlib::Variant& got = call.args[i];
        ASSERT_EQ(got.vt, expected[i].vt) << what << " argument " << i;
        switch (got.vt) {
            case VT_I4:
                EXPECT_EQ(got.lVal, expected[i].number) << what;
                break;
            case VT_BSTR:
                // Built with SysStringLen, which is 0 for a null BSTR, so a null string and an
                // empty one both equal the expected L""; the GroupCreated case relies on this.
                EXPECT_EQ(std::wstring(got.bstrVal ? got.bstrVal : L"", SysStringLen(got.bstrVal)), expected[i].text)
                    << what;
                break;
            default:
                EXPECT_EQ(got.pdispVal, expected[i].object) << what;
        }
    }
}

TEST(SkypeEvents, EachFiringOperationRaisesItsEventWithItsArgumentsAndTrace) {
    CountingObject message, conversation, group;
    // The display name holds non-ASCII letters, so the expected trace line shows whether the text
    // passed to the trace keeps them.
    BStr handle(L"alice"), name(L"Fam\u00eflie \u00c4"), oldName(L"Old"), gone(L"Gone"), members(L"bob carol");
    auto* msg = message.As<IChatMessage>();
    auto* conv = conversation.As<IConversation>();
    auto* grp = group.As<IGroup>();

    struct Case {
        const char* what;
        std::function<HRESULT(FakeAccount&)> fire;
        DISPID dispid;
        std::vector<Arg> args;
        const wchar_t* trace;  // null: no debug line
    };
    const Case cases[] = {
        {"AttachmentStatus", [&](FakeAccount& a) { return a.Fire_AttachmentStatus(handle.Get(), 4); }, 4,
         {Text(L"alice"), Number(4)}, L"Fire_AttachmentStatus, status = 4\n"},
        {"MessageStatus", [&](FakeAccount& a) { return a.Fire_MessageStatus(msg, 3); }, 11,
         {Object(&message), Number(3)}, nullptr},
        {"ConversationDisplayname",
         [&](FakeAccount& a) { return a.Fire_ConversationsDisplayname(conv, name.Get()); }, 36,
         {Object(&conversation), Text(L"Fam\u00eflie \u00c4")},
         L"Fire_ConversationsDisplayname, displayname = Fam\u00eflie \u00c4\n"},
        {"GroupCreated with a null old name", [&](FakeAccount& a) { return a.Fire_GroupCreated(grp, nullptr); }, 39,
         {Object(&group), Text(L"")}, L"Fire_GroupCreated\n"},
        {"GroupRenamed", [&](FakeAccount& a) { return a.Fire_GroupRenamed(grp, oldName.Get()); }, 38,
         {Object(&group), Text(L"Old")}, L"Fire_GroupRenamed\n"},
        {"GroupDeleted", [&](FakeAccount& a) { return a.Fire_GroupDeleted(grp, gone.Get()); }, 19,
         {Object(&group), Text(L"Gone")}, L"Fire_GroupDeleted\n"},
        {"GroupUsersChanged", [&](FakeAccount& a) { return a.Fire_GroupUsersChanged(grp, members.Get()); }, 40,
         {Object(&group), Text(L"bob carol")}, L"Fire_GroupUsersChanged\n"},
        {"NewMessages as two VT_I4", [&](FakeAccount& a) { return a.Fire_NewMessages(100, 250); }, 37,
         {Number(100), Number(250)}, nullptr},
    };
    // Each case gets a fresh account and sink inside the inner block, so both are released before
    // the reference counts are read below.
    for (const Case& c : cases) {
        {
            auto account = winlib::MakeObject<FakeAccount>();
            auto sink = winlib::MakeObject<AccountSink>();
            Connect(*account, DIID__ISkypeEvents, sink.Get());
            // Captured only after Connect, so the expected trace holds just the line that the
            // firing operation writes.
            testsupport::CapturedDebugOutput output;
            EXPECT_EQ(c.fire(*account), S_OK) << c.what;

            auto calls = sink->Calls();
            ASSERT_EQ(calls.size(), 1u) << c.what;
            EXPECT_EQ(calls[0].dispid, c.dispid) << c.what;
            EXPECT_EQ(calls[0].flags, DISPATCH_METHOD) << c.what;
            ExpectArgs(calls[0], c.args, c.what);
            // MessageStatus and NewMessages write no trace, so their expected output is empty.
            const std::vector<std::wstring> trace = c.trace ? std::vector<std::wstring>{c.trace}
                                                            : std::vector<std::wstring>{};
            EXPECT_EQ(output.Lines(), trace) << c.what;
        }
        // Once the account and sink are gone, each object must be back at one reference, its own,
        // so every reference that the event's argument variants took has been released.
        for (const CountingObject* object : {&message, &conversation, &group})
            EXPECT_EQ(object->Refs(), 1) << c.what << ": every reference taken for the event is given back";
    }
}

// With no sink connected the event reaches no one, yet the trace line is still written and the
// result is S_OK.
TEST(SkypeEvents, FiringWithoutSinksOnlyTraces) {
    auto account = winlib::MakeObject<FakeAccount>();
    testsupport::CapturedDebugOutput output;
    BStr handle(L"alice");
    EXPECT_EQ(account->Fire_AttachmentStatus(handle.Get(), 3), S_OK);
    EXPECT_EQ(output.Lines(), std::vector<std::wstring>{L"Fire_AttachmentStatus, status = 3\n"});
}

// The journal records sink names in call order. After the first sink is disconnected its slot is
// skipped and the second event reaches only the second sink, giving first, second, second.
TEST(SkypeEvents, SinksHearEventsInConnectionOrderAndAnEmptySlotIsSkipped) {
    auto account = winlib::MakeObject<FakeAccount>();
    auto journal = std::make_shared<Journal>();
    auto first = winlib::MakeObject<AccountSink>();
    auto second = winlib::MakeObject<AccountSink>();
    first->JoinJournal(journal, L"first");
    second->JoinJournal(journal, L"second");
    DWORD firstCookie = Connect(*account, DIID__ISkypeEvents, first.Get());
    Connect(*account, DIID__ISkypeEvents, second.Get());

    EXPECT_EQ(account->Fire_NewMessages(1, 2), S_OK);
    ASSERT_EQ(Disconnect(*account, DIID__ISkypeEvents, firstCookie), S_OK);
    EXPECT_EQ(account->Fire_NewMessages(3, 4), S_OK);
    EXPECT_EQ(journal->Entries(), (std::vector<std::wstring>{L"first", L"second", L"second"}));
}

// A sink's failure does not stop delivery: the next sink is still called, and the result of the
// last one called is returned, here S_FALSE, then E_FAIL once that sink's answer changes.
TEST(SkypeEvents, AFailingSinkLetsTheNextOneHearAndTheLastAnswerIsReturned) {
    auto account = winlib::MakeObject<FakeAccount>();
    auto failing = winlib::MakeObject<AccountSink>();
    auto next = winlib::MakeObject<AccountSink>();
    failing->SetAnswer(DISP_E_EXCEPTION);
    next->SetAnswer(S_FALSE);
    Connect(*account, DIID__ISkypeEvents, failing.Get());
    Connect(*account, DIID__ISkypeEvents, next.Get());
    BStr handle(L"bob");
    EXPECT_EQ(account->Fire_AttachmentStatus(handle.Get(), 0), S_FALSE);
    EXPECT_EQ(failing->CallCount(), 1u);
    EXPECT_EQ(next->CallCount(), 1u);

    next->SetAnswer(E_FAIL);
    EXPECT_EQ(account->Fire_AttachmentStatus(handle.Get(), 0), E_FAIL) << "not retried, not hidden";
    // The failing sink is called once per event, so after two events its count is two.
    EXPECT_EQ(failing->CallCount(), 2u);
}

// The collection events proxy is checked the same way, with dispid 10. The root then refuses a
// sink of the other interface.
TEST(SkypeCollEvents, OnChangeOnlineStatusCarriesTheHandleAndTheStatus) {
    auto root = winlib::MakeObject<FakeRoot>();
    auto sink = winlib::MakeObject<RootSink>();
    Connect(*root, DIID__ISkypeCollEvents, sink.Get());
    BStr handle(L"live:ann");
    EXPECT_EQ(root->Fire_OnChangeOnlineStatus(handle.Get(), 4), S_OK);
    auto calls = sink->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].dispid, 10);
    ExpectArgs(calls[0], {Text(L"live:ann"), Number(4)}, "OnChangeOnlineStatus");

    // A sink of the account's events cannot connect to the root.
    auto wrong = winlib::MakeObject<AccountSink>();
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(root->FindConnectionPoint(DIID__ISkypeCollEvents, point.Out()), S_OK);
    DWORD cookie = 0;
    // The sink answers only for the account events interface, so Advise on the collection events
    // point is refused.
    EXPECT_EQ(point->Advise(static_cast<IDispatch*>(wrong.Get()), &cookie), CONNECT_E_CANNOTCONNECT);
    // The root has no connection point for the account events at all.
    EXPECT_EQ(root->FindConnectionPoint(DIID__ISkypeEvents, point.Out()), CONNECT_E_NOCONNECTION);
}

// A client in the plug-in's manner: a plain object whose member handles the
// attachment event through a dispatch event sink.
class AttachmentListener {
public:
    // Atomic because the watcher thread raises it while the test thread reads it. It counts only
    // calls with a non-empty handle and a non-negative status.
    std::atomic<int> heard{0};
    std::function<void()> onEvent;
    void AttachmentStatus(BSTR handle, long status) {
        if (SysStringLen(handle) > 0 && status >= 0) ++heard;
        // Runs on every delivered call, counted or not, which lets a test unadvise the sink from
        // inside its own handler.
        if (onEvent) onEvent();
    }
};
// Routes the AttachmentStatus dispid to the listener's member; every ListenerSink in these tests
// is built with it.
const winlib::SinkMapEntry<AttachmentListener> kAttachmentMap[] = {
    winlib::SinkEntry<&AttachmentListener::AttachmentStatus>(skype_events::AttachmentStatus),
};
using ListenerSink = winlib::DispEventSink<AttachmentListener, &DIID__ISkypeEvents>;

// The leaving sink disconnects itself from its handler on the first event and then hears nothing
// more, while the staying sink hears both events, giving counts of 1 and 2.
TEST(SkypeEvents, AHandlerMayDisconnectItselfWhileTheEventIsDelivered) {
    auto account = winlib::MakeObject<FakeAccount>();
    AttachmentListener leaving, staying;
    auto leavingSink = winlib::MakeObject<ListenerSink>(leaving, kAttachmentMap);
    auto stayingSink = winlib::MakeObject<ListenerSink>(staying, kAttachmentMap);
    ASSERT_EQ(leavingSink->Advise(account->Unknown()), S_OK);
    ASSERT_EQ(stayingSink->Advise(account->Unknown()), S_OK);
    IUnknown* source = account->Unknown();
    ListenerSink* raw = leavingSink.Get();
    // raw is still usable after the Reset below only because the account holds the sink through
    // its connection.
    leaving.onEvent = [raw, source] { EXPECT_EQ(raw->Unadvise(source), S_OK); };
    leavingSink.Reset();  // the account now holds the sink's last reference

    BStr handle(L"alice");
    EXPECT_EQ(account->Fire_AttachmentStatus(handle.Get(), 4), S_OK);
    EXPECT_EQ(account->Fire_AttachmentStatus(handle.Get(), 3), S_OK);
    EXPECT_EQ(leaving.heard.load(), 1);
    EXPECT_EQ(staying.heard.load(), 2);
    EXPECT_EQ(stayingSink->Unadvise(account->Unknown()), S_OK);
}

// The watcher thread fires while the client's threads connect and
// disconnect listeners; a listener connected throughout hears every event.
TEST(SkypeEvents, DeliveryWhileOtherThreadsConnectAndDisconnect) {
    // Each round repeats the race with fresh objects and fires 300 events.
    constexpr int kRounds = 25;
    constexpr int kEvents = 300;
    for (int round = 0; round < kRounds; ++round) {
        auto account = winlib::MakeObject<FakeAccount>();
        IUnknown* source = account->Unknown();
        AttachmentListener steady;
        auto steadySink = winlib::MakeObject<ListenerSink>(steady, kAttachmentMap);
        ASSERT_EQ(steadySink->Advise(source), S_OK);

        std::atomic<bool> done{false};
        // One churn thread only connects and disconnects; the other also disconnects from inside
        // its handler, so an Unadvise can meet a delivery from either side.
        auto churn = [&](bool leaveFromHandler) {
            // A delivery may still be inside a listener's handler after its
            // sink was disconnected, so the listeners live until the watcher
            // has stopped (done is set only after it has).
            std::deque<AttachmentListener> listeners;
            while (!done.load()) {
                AttachmentListener& listener = listeners.emplace_back();
                auto sink = winlib::MakeObject<ListenerSink>(listener, kAttachmentMap);
                if (leaveFromHandler) {
                    ListenerSink* raw = sink.Get();
                    listener.onEvent = [raw, source] { raw->Unadvise(source); };
                }
                // A failed Advise skips the round trip, and the listener stays in the deque.
                if (FAILED(sink->Advise(source))) continue;
                std::this_thread::yield();
                sink->Unadvise(source);  // may find it already gone
            }
        };
        std::thread plain(churn, false), selfLeaving(churn, true);
        std::thread watcher([&] {
            BStr handle(L"alice");
            // i % 5 gives statuses 0 to 4, all non-negative, and the handle is never empty, so
            // every event the steady listener receives is counted.
            for (int i = 0; i < kEvents; ++i) account->Fire_AttachmentStatus(handle.Get(), i % 5);
        });
        watcher.join();
        // Set only after the watcher has joined, which keeps each churn thread's listeners alive
        // through every delivery, as the comment inside churn requires.
        done = true;
        plain.join();
        selfLeaving.join();
        // The steady sink is connected from before the first event until after the last, so it
        // must have heard exactly kEvents.
        ASSERT_EQ(steady.heard.load(), kEvents) << "round " << round;
        EXPECT_EQ(steadySink->Unadvise(source), S_OK);
    }
}

}  // namespace
