/*
 * Exercises the connection point through a probe source and recording sinks: lookup and listing
 * via the container, Advise and Unadvise errors, cookies and slot reuse, argument copies and
 * order, result propagation, reentrant calls from handlers, reference balance, and a multithreaded
 * stress run. SetUp fetches the point for the probe event interface. NewSink joins each sink to
 * one shared journal, so Calls() lists sink names in delivery order across all sinks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "ConnectionPointContainer.h"
#include "ProbeSource.h"
#include "RecordingSink.h"
#include "WinlibTest.h"

using winlib::ComPtr;
using winlib::Variant;
using winlibtest::Journal;
using winlibtest::RecordedCall;

namespace {

using ProbeSink = winlibtest::RecordingSink<&DIID__IProbeEvents>;
using SinkPtr = winlib::ObjectPtr<ProbeSink>;

using Source = winlibtest::ProbeSource;

// A matched AddRef and Release leave the count unchanged, and Release's return gives the count the
// object had; used only to compare counts before and after.
ULONG RefsOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

class ConnectionPointTest : public ::testing::Test {
protected:
    winlib::ObjectPtr<Source> source = winlib::MakeObject<Source>();
    ComPtr<IConnectionPoint> point;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();

    void SetUp() override {
        ASSERT_TRUE(source);
        // Every fixture test needs the point, so a failure here stops the test before it starts.
        ASSERT_EQ(source->FindConnectionPoint(DIID__IProbeEvents, point.Out()), S_OK);
    }

    SinkPtr NewSink(const wchar_t* name) {
        SinkPtr sink = winlib::MakeObject<ProbeSink>();
        sink->JoinJournal(journal, name);
        return sink;
    }
    DWORD Connect(const SinkPtr& sink) {
        DWORD cookie = 0;
        // Every successful Advise must yield a non-zero cookie, since zero marks an empty slot.
        EXPECT_EQ(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie), S_OK);
        EXPECT_NE(cookie, 0u);
        return cookie;
    }
    std::vector<std::wstring> Calls() { return journal->Entries(); }
};

using Names = std::vector<std::wstring>;

TEST_F(ConnectionPointTest, ContainerFindsAndListsItsPoint) {
    IID iid{};
    ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(IsEqualIID(iid, DIID__IProbeEvents));

    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(point->GetConnectionPointContainer(container.Out()), S_OK);
    EXPECT_EQ(container.Get(), static_cast<IConnectionPointContainer*>(source.Get()));

    // Starts non-null so the check below shows that FindConnectionPoint clears the out-parameter
    // on failure.
    IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(1);
    EXPECT_EQ(source->FindConnectionPoint(IID_IDispatch, &none), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(source->FindConnectionPoint(DIID__IProbeEvents, nullptr), E_POINTER);

    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(source->EnumConnectionPoints(points.Out()), S_OK);
    IConnectionPoint* listed[2] = {};
    ULONG fetched = 0;
    // Asking for two when the source has one point gives S_FALSE with fetched set to 1.
    EXPECT_EQ(points->Next(2, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(listed[0], point.Get());
    // The enumerator hands out an owned reference, released here.
    listed[0]->Release();

    ComPtr<IUnknown> unknown;
    ASSERT_EQ(point.As(unknown), S_OK);
    // The point answers IUnknown with its IConnectionPoint pointer, so both addresses match.
    EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(point.Get()));
}

TEST(ConnectionPoint, APointKeepsItsContainerAlive) {
    std::atomic<int> destroyed{0};
    ComPtr<IConnectionPoint> point;
    {
        auto source = winlib::MakeObject<Source>(&destroyed);
        ASSERT_EQ(source->FindConnectionPoint(DIID__IProbeEvents, point.Out()), S_OK);
    }
    // Leaving the block drops `source`, yet nothing is destroyed, because the reference `point`
    // holds is counted on the container.
    EXPECT_EQ(destroyed.load(), 0);
    point.Reset();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(ConnectionPointTest, AdviseRefusesWhatItCannotConnect) {
    DWORD cookie = 99;
    EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
    auto sink = NewSink(L"a");
    EXPECT_EQ(point->Advise(static_cast<IDispatch*>(sink.Get()), nullptr), E_POINTER);

    auto plain = winlib::MakeObject<winlibtest::PlainDispatchSink>();
    // A sink that does not answer the event interface is refused, and Advise has already written 0
    // into the cookie.
    EXPECT_EQ(point->Advise(static_cast<IDispatch*>(plain.Get()), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);

    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);
    DWORD connected = Connect(sink);
    EXPECT_EQ(point->Unadvise(connected), S_OK);
    // The second Unadvise of the same cookie fails because its slot was emptied.
    EXPECT_EQ(point->Unadvise(connected), CONNECT_E_NOCONNECTION);
}

TEST_F(ConnectionPointTest, ConnectionsAreListedWithTheirCookies) {
    auto a = NewSink(L"a");
    auto b = NewSink(L"b");
    DWORD cookieA = Connect(a);
    DWORD cookieB = Connect(b);
    EXPECT_NE(cookieA, cookieB);

    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.Out()), S_OK);
    CONNECTDATA data[3] = {};
    ULONG fetched = 0;
    // Two connections and three requested: S_FALSE with 2 fetched, in slot order.
    EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, cookieA);
    EXPECT_EQ(data[1].dwCookie, cookieB);
    EXPECT_EQ(static_cast<void*>(data[0].pUnk), static_cast<void*>(static_cast<IDispatch*>(a.Get())));
    // Each CONNECTDATA carries a reference that the caller must release.
    for (ULONG i = 0; i < fetched; ++i) data[i].pUnk->Release();

    // The listing is a snapshot: a later disconnection does not change it.
    ASSERT_EQ(point->Unadvise(cookieA), S_OK);
    ASSERT_EQ(connections->Reset(), S_OK);
    EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
    // Still 2 after Unadvise(cookieA), because the enumerator kept its own copies.
    EXPECT_EQ(fetched, 2u);
    for (ULONG i = 0; i < fetched; ++i) data[i].pUnk->Release();
}

TEST_F(ConnectionPointTest, EventsReachSinksInSlotOrderSkippingEmptySlots) {
    auto a = NewSink(L"a");
    auto b = NewSink(L"b");
    auto c = NewSink(L"c");
    DWORD cookieA = Connect(a);
    Connect(b);
    Connect(c);
    EXPECT_EQ(source->FirePing(L"one", 1), S_OK);
    EXPECT_EQ(Calls(), (Names{L"a", L"b", L"c"}));

    ASSERT_EQ(point->Unadvise(cookieA), S_OK);
    EXPECT_EQ(source->FirePing(L"two", 2), S_OK);
    // a's slot is now empty and is skipped.
    EXPECT_EQ(Calls(), (Names{L"a", L"b", L"c", L"b", L"c"}));

    // A new sink takes the first empty slot.
    auto d = NewSink(L"d");
    DWORD cookieD = Connect(d);
    EXPECT_NE(cookieD, cookieA) << "cookies are not reused";
    EXPECT_EQ(source->FirePing(L"three", 3), S_OK);
    // d took a's old slot 0, so it is called before b and c.
    EXPECT_EQ(Calls(), (Names{L"a", L"b", L"c", L"b", L"c", L"d", L"b", L"c"}));
    // a was called only for the first event.
    EXPECT_EQ(a->CallCount(), 1u);
}

TEST_F(ConnectionPointTest, EachSinkGetsItsOwnCopyOfTheArgumentsInAutomationOrder) {
    auto first = NewSink(L"first");
    auto second = NewSink(L"second");
    first->SetScribble(true);  // clears the array it was handed
    Connect(first);
    Connect(second);
    // Had the copies been shared, second would have seen the array emptied by first; both seeing
    // the same arguments shows each Invoke got its own.
    ASSERT_EQ(source->FirePing(L"handle", 4), S_OK);

    for (const SinkPtr* sink : {&first, &second}) {
        auto calls = (*sink)->Calls();
        ASSERT_EQ(calls.size(), 1u);
        const RecordedCall& call = calls[0];
        // FirePing raises DISPID 1; the arguments are checked in declaration order as the sink
        // records them, the string first.
        EXPECT_EQ(call.dispid, 1);
        ASSERT_EQ(call.args.size(), 2u);
        ASSERT_EQ(call.args[0].vt, VT_BSTR);
        EXPECT_STREQ(call.args[0].bstrVal, L"handle");
        ASSERT_EQ(call.args[1].vt, VT_I4);
        EXPECT_EQ(call.args[1].lVal, 4);
        EXPECT_EQ(call.flags, DISPATCH_METHOD);
        EXPECT_EQ(call.namedArgs, 0u);
        EXPECT_EQ(call.lcid, GetUserDefaultLCID());
        // InvokeSinks passes a result VARIANT but no EXCEPINFO and no argument-error pointer.
        EXPECT_TRUE(call.gotResult);
        EXPECT_FALSE(call.gotExcepInfo);
        EXPECT_FALSE(call.gotArgErr);
    }
}

TEST_F(ConnectionPointTest, AFailingSinkDoesNotStopDeliveryAndTheLastAnswerIsReturned) {
    EXPECT_EQ(source->FirePing(L"nobody", 0), S_OK) << "no sink: nothing to do";

    auto a = NewSink(L"a");
    auto b = NewSink(L"b");
    auto c = NewSink(L"c");
    a->SetAnswer(E_FAIL);
    Connect(a);
    Connect(b);
    // a fails, but b still runs and answers last with S_OK, so S_OK comes back.
    EXPECT_EQ(source->FirePing(L"x", 1), S_OK);
    EXPECT_EQ(Calls(), (Names{L"a", L"b"}));

    b->SetAnswer(DISP_E_EXCEPTION);
    DWORD cookieC = Connect(c);
    c->SetAnswer(E_ACCESSDENIED);
    // With three sinks, c is last, so its E_ACCESSDENIED is returned.
    EXPECT_EQ(source->FirePing(L"y", 2), E_ACCESSDENIED);
    ASSERT_EQ(point->Unadvise(cookieC), S_OK);
    EXPECT_EQ(source->FirePing(L"z", 3), DISP_E_EXCEPTION) << "the last sink called answers";
    EXPECT_EQ(Calls(), (Names{L"a", L"b", L"a", L"b", L"c", L"a", L"b"}));
}

TEST_F(ConnectionPointTest, AnExceptionOutOfASinkStopsThereAndCountsAsAFailure) {
    auto throwing = NewSink(L"throwing");
    auto next = NewSink(L"next");
    throwing->SetAction([](const RecordedCall&) { throw std::runtime_error("sink broke"); });
    Connect(throwing);
    DWORD nextCookie = Connect(next);
    // next is still called after throwing, and as the last sink its S_OK is returned.
    EXPECT_EQ(source->FirePing(L"x", 1), S_OK);
    EXPECT_EQ(Calls(), (Names{L"throwing", L"next"}));
    ASSERT_EQ(point->Unadvise(nextCookie), S_OK);
    // With throwing now the only sink, its failure is reported as E_UNEXPECTED.
    EXPECT_EQ(source->FirePing(L"y", 2), E_UNEXPECTED);
}

TEST_F(ConnectionPointTest, AHandlerMayDisconnectItselfEvenAsItsLastOwner) {
    auto destroyed = std::make_shared<std::atomic<int>>(0);
    auto a = NewSink(L"a");
    auto b = NewSink(L"b");
    a->WatchDestruction(destroyed);
    DWORD cookieA = Connect(a);
    Connect(b);
    IConnectionPoint* raw = point.Get();
    a->SetAction([raw, cookieA](const RecordedCall&) { EXPECT_EQ(raw->Unadvise(cookieA), S_OK); });
    a.Reset();  // the connection point now holds the only reference

    // During the call, the snapshot in InvokeSinks still holds a, so the Unadvise in its handler
    // does not destroy it mid-call; it goes when that snapshot reference is dropped.
    EXPECT_EQ(source->FirePing(L"x", 1), S_OK);
    EXPECT_EQ(destroyed->load(), 1) << "released once its call returned";
    EXPECT_EQ(source->FirePing(L"y", 2), S_OK);
    // b was called for both events, a only for the first.
    EXPECT_EQ(Calls(), (Names{L"a", L"b", L"b"}));
}

TEST_F(ConnectionPointTest, ASinkDisconnectedBeforeItsTurnIsNotCalled) {
    auto a = NewSink(L"a");
    auto b = NewSink(L"b");
    auto c = NewSink(L"c");
    Connect(a);
    DWORD cookieB = Connect(b);
    Connect(c);
    IConnectionPoint* raw = point.Get();
    // a runs first and removes b, so b fails the cookie check and only c follows.
    a->SetAction([raw, cookieB](const RecordedCall&) { EXPECT_EQ(raw->Unadvise(cookieB), S_OK); });
    EXPECT_EQ(source->FirePing(L"x", 1), S_OK);
    EXPECT_EQ(Calls(), (Names{L"a", L"c"}));
}

TEST_F(ConnectionPointTest, ASinkConnectedDuringDeliveryWaitsForTheNextEvent) {
    auto a = NewSink(L"a");
    auto late = NewSink(L"late");
    Connect(a);
    IConnectionPoint* raw = point.Get();
    IDispatch* lateSink = late.Get();
    // Advises only on the first call, so the second event does not connect late again.
    bool once = true;
    a->SetAction([&, raw, lateSink](const RecordedCall&) {
        if (!std::exchange(once, false)) return;
        DWORD cookie = 0;
        EXPECT_EQ(raw->Advise(lateSink, &cookie), S_OK);
    });
    EXPECT_EQ(source->FirePing(L"x", 1), S_OK);
    // late was not in the snapshot taken when delivery began.
    EXPECT_EQ(Calls(), (Names{L"a"}));
    EXPECT_EQ(source->FirePing(L"y", 2), S_OK);
    // In the second event, a is called first, then late in the slot after it.
    EXPECT_EQ(Calls(), (Names{L"a", L"a", L"late"}));
}

TEST_F(ConnectionPointTest, AHandlerMayRaiseAnotherEvent) {
    auto a = NewSink(L"a");
    auto b = NewSink(L"b");
    Connect(a);
    Connect(b);
    Source* raw = source.Get();
    // Reacts only to DISPID 1, so the nested event with DISPID 2 does not recurse.
    a->SetAction([raw](const RecordedCall& call) {
        if (call.dispid == 1) {
            // Called while the outer delivery is still in progress; this works because no lock is
            // held across Invoke.
            EXPECT_EQ(raw->FireFlag(true), S_OK);
        }
    });
    EXPECT_EQ(source->FirePing(L"x", 1), S_OK);
    // a gets Ping, then the nested Flag; b gets Flag as the nested delivery finishes, and then
    // Ping when the outer loop reaches it.
    EXPECT_EQ(Calls(), (Names{L"a", L"a", L"b", L"b"}));
    auto calls = b->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].dispid, 2) << "the nested event arrives first";
    EXPECT_EQ(calls[0].args.at(0).vt, VT_BOOL);
    EXPECT_EQ(calls[1].dispid, 1);
}

TEST_F(ConnectionPointTest, DeliveryTakesAndGivesBackItsReferences) {
    auto a = NewSink(L"a");
    DWORD cookie = Connect(a);
    // Counted while connected, so the point's own reference is included.
    const ULONG connected = RefsOf(static_cast<IDispatch*>(a.Get()));
    EXPECT_EQ(source->FirePing(L"x", 1), S_OK);
    // The snapshot reference taken for delivery has been given back.
    EXPECT_EQ(RefsOf(static_cast<IDispatch*>(a.Get())), connected);
    ASSERT_EQ(point->Unadvise(cookie), S_OK);
    // Unadvise drops the point's reference.
    EXPECT_EQ(RefsOf(static_cast<IDispatch*>(a.Get())), connected - 1);
}

TEST(ConnectionPoint, DestroyingTheSourceReleasesItsSinks) {
    auto destroyed = std::make_shared<std::atomic<int>>(0);
    auto sink = winlib::MakeObject<ProbeSink>();
    sink->WatchDestruction(destroyed);
    {
        auto source = winlib::MakeObject<Source>();
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(source->FindConnectionPoint(DIID__IProbeEvents, point.Out()), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie), S_OK);
        // The point now holds the sink's only reference.
        sink.Reset();
        EXPECT_EQ(destroyed->load(), 0);
    }
    // Leaving the block destroys the source, and its connection point releases its sinks as it is
    // destroyed.
    EXPECT_EQ(destroyed->load(), 1);
}

// Delivery on one thread while others connect, disconnect and list sinks,
// and transient sinks disconnect themselves from inside their handler. The
// steady sink, connected throughout, must see every event exactly once.
TEST(ConnectionPointStress, DeliveryWhileOtherThreadsAdviseAndUnadvise) {
    // Each round uses a fresh source, so a sink left over from one round cannot affect the next.
    constexpr int kRounds = 20;
    constexpr int kEvents = 400;
    long totalTransientCalls = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto source = winlib::MakeObject<Source>();
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(source->FindConnectionPoint(DIID__IProbeEvents, point.Out()), S_OK);
        auto steady = winlib::MakeObject<ProbeSink>();
        DWORD steadyCookie = 0;
        ASSERT_EQ(point->Advise(static_cast<IDispatch*>(steady.Get()), &steadyCookie), S_OK);

        std::atomic<bool> done{false};
        std::atomic<int> transientCalls{0};
        // Loops until delivery ends: connect a new sink, yield so events may reach it, then
        // disconnect it. With selfRemoving the handler may disconnect it too, so one of the two
        // Unadvise calls gets CONNECT_E_NOCONNECTION; both results are ignored.
        auto churn = [&](bool selfRemoving) {
            while (!done.load()) {
                auto sink = winlib::MakeObject<ProbeSink>();
                DWORD cookie = 0;
                // A failed Advise just starts the next pass.
                if (FAILED(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie))) continue;
                IConnectionPoint* raw = point.Get();
                if (selfRemoving) {
                    sink->SetAction([raw, cookie, &transientCalls](const RecordedCall&) {
                        ++transientCalls;
                        raw->Unadvise(cookie);  // may race with the owner's Unadvise below
                    });
                    sink.Reset();  // the connection point may hold the last reference
                } else {
                    sink->SetAction([&transientCalls](const RecordedCall&) { ++transientCalls; });
                }
                std::this_thread::yield();
                // For a self-removing sink this call may free it; raw stays valid because `point`
                // outlives the threads.
                raw->Unadvise(cookie);
            }
        };
        auto lister = [&] {
            while (!done.load()) {
                ComPtr<IEnumConnections> connections;
                if (FAILED(point->EnumConnections(connections.Out()))) continue;
                // Next is called with a count of 1 and a null fetched pointer; each reference
                // fetched is released at once.
                CONNECTDATA data;
                while (connections->Next(1, &data, nullptr) == S_OK) data.pUnk->Release();
            }
        };
        std::thread churnA(churn, false), churnB(churn, true), listing(lister);
        // Results are not checked; only the steady sink's count is.
        for (int i = 0; i < kEvents; ++i) source->FirePing(L"stress", i);
        done = true;
        churnA.join();
        churnB.join();
        listing.join();

        // steady was connected throughout, so it must have seen exactly kEvents events.
        ASSERT_EQ(steady->CallCount(), static_cast<size_t>(kEvents)) << "round " << round;
        totalTransientCalls += transientCalls.load();
        ASSERT_EQ(point->Unadvise(steadyCookie), S_OK);
        ComPtr<IEnumConnections> connections;
        ASSERT_EQ(point->EnumConnections(connections.Out()), S_OK);
        CONNECTDATA data;
        // Each churn pass unadvises its own sink before looping, so once the threads have joined
        // and steady is removed, no connection remains.
        EXPECT_EQ(connections->Next(1, &data, nullptr), S_FALSE) << "every transient sink is gone";
    }
    // Not a check (scheduling decides it), only a sign the threads overlapped.
    std::printf("transient sinks were called %ld times\n", totalTransientCalls);
}

}  // namespace
