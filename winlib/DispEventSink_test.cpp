/*
 * Tests an event sink that routes automation calls by DISPID to member functions of a plain
 * Listener through kListenerMap. Each test makes a Listener and a sink bound to it. It then either
 * calls the sink's Invoke directly through Fire, or connects the sink to a ProbeSource with Advise
 * and lets the source fire. The checks cover argument conversion and counting, handler results,
 * ignored and detached events, exceptions kept inside, interface queries, and connecting and
 * disconnecting, including from inside a handler.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "CountingObject.h"
#include "DispEventSink.h"
#include "ProbeSource.h"

using winlib::ComPtr;
using winlib::Variant;

namespace {

// A plain (non-COM) owner whose member functions handle the events.
class Listener {
public:
    // Each handler call appends one line of text, so a test can compare the whole sequence of
    // calls and their arguments.
    std::vector<std::wstring> log;
    // Kept as a raw pointer without taking a reference; the reference-count check in the second
    // test relies on that.
    IDispatch* lastObject = nullptr;
    std::function<void()> onPing;

    void Ping(BSTR text, long number) {
        log.push_back(L"ping " + std::wstring(text, SysStringLen(text)) + L" " + std::to_wstring(number));
        if (onPing) onPing();
    }
    HRESULT Flag(VARIANT_BOOL on) {
        log.push_back(on == VARIANT_TRUE ? L"flag on" : L"flag off");
        // Returning the HRESULT lets the tests check that the sink answers with it: true gives
        // S_OK, false gives E_ABORT.
        return on == VARIANT_TRUE ? S_OK : E_ABORT;
    }
    void Object(IDispatch* object) noexcept { lastObject = object; }
    void Throws(long) { throw std::runtime_error("handler failed"); }
};

// Binds DISPIDs 1 to 4 to the handlers; Fire and the source use these numbers, and an id such as
// 99 has no entry.
const winlib::SinkMapEntry<Listener> kListenerMap[] = {
    winlib::SinkEntry<&Listener::Ping>(1),
    winlib::SinkEntry<&Listener::Flag>(2),
    winlib::SinkEntry<&Listener::Object>(3),
    winlib::SinkEntry<&Listener::Throws>(4),
};

using ListenerSink = winlib::DispEventSink<Listener, &DIID__IProbeEvents>;

class DispEventSinkTest : public ::testing::Test {
protected:
    Listener listener;
    // listener is declared before sink, so it is built first and destroyed after the sink that
    // refers to it.
    winlib::ObjectPtr<ListenerSink> sink = winlib::MakeObject<ListenerSink>(listener, kListenerMap);

    // Arguments in declaration order.
    HRESULT Fire(DISPID id, std::vector<Variant> args) {
        // DISPPARAMS holds arguments last first, so {name, number} is passed as {number, name}.
        std::vector<Variant> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        Variant result;
        return sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    }
};

TEST_F(DispEventSinkTest, CallsTheMappedMemberWithConvertedArguments) {
    long byRefNumber = 9;
    Variant byRef;
    byRef.vt = VT_I4 | VT_BYREF;
    byRef.plVal = &byRefNumber;
    Variant shortNumber;
    shortNumber.vt = VT_I2;
    shortNumber.iVal = 3;

    struct Case {
        const char* what;
        std::vector<Variant> args;
        HRESULT hr;
        const wchar_t* logged;  // null: the handler is not called
    };
    std::vector<Case> cases;
    cases.push_back({"exact types", {Variant(std::wstring_view(L"alice")), Variant(7)}, S_OK, L"ping alice 7"});
    cases.push_back({"number as text", {Variant(std::wstring_view(L"bob")), Variant(std::wstring_view(L"12"))}, S_OK,
                     L"ping bob 12"});
    // The by-reference long 9 becomes the text "9", and the VT_I2 value 3 becomes the long 3.
    cases.push_back({"short and by-reference", {byRef, shortNumber}, S_OK, L"ping 9 3"});
    cases.push_back({"too few", {Variant(std::wstring_view(L"x"))}, DISP_E_BADPARAMCOUNT, nullptr});
    cases.push_back({"too many", {Variant(1), Variant(2), Variant(3)}, DISP_E_BADPARAMCOUNT, nullptr});
    cases.push_back(
        {"not a number", {Variant(std::wstring_view(L"x")), Variant(std::wstring_view(L"y"))}, DISP_E_TYPEMISMATCH,
         nullptr});
    for (Case& c : cases) {
        listener.log.clear();
        EXPECT_EQ(Fire(1, c.args), c.hr) << c.what;
        const std::vector<std::wstring> logged =
            c.logged ? std::vector<std::wstring>{c.logged} : std::vector<std::wstring>{};
        EXPECT_EQ(listener.log, logged) << c.what;
    }
}

TEST_F(DispEventSinkTest, AnswersWithTheHandlersResultOrSOkForVoid) {
    EXPECT_EQ(Fire(2, {Variant::Bool(true)}), S_OK);
    EXPECT_EQ(Fire(2, {Variant::Bool(false)}), E_ABORT);
    EXPECT_EQ(listener.log, (std::vector<std::wstring>{L"flag on", L"flag off"}));

    winlibtest::CountingObject object;
    EXPECT_EQ(Fire(3, {Variant(static_cast<IDispatch*>(&object))}), S_OK);
    EXPECT_EQ(listener.lastObject, static_cast<IDispatch*>(&object));
    // Once Fire's argument vectors are gone the count is back to 1, so neither the sink nor the
    // handler kept a reference.
    EXPECT_EQ(object.Refs(), 1) << "the argument's reference ends with the call";
}

TEST_F(DispEventSinkTest, UnmappedEventsAndEventsAfterDetachAreIgnored) {
    // An id with no map entry answers S_OK without calling anything; after Detach a mapped id does
    // the same.
    EXPECT_EQ(Fire(99, {Variant(1)}), S_OK);
    sink->Detach();
    EXPECT_EQ(Fire(1, {Variant(std::wstring_view(L"late")), Variant(1)}), S_OK);
    EXPECT_TRUE(listener.log.empty());
}

TEST_F(DispEventSinkTest, AnExceptionInAHandlerStaysInside) {
    // The handler's std::runtime_error comes back as E_UNEXPECTED instead of leaving Invoke.
    EXPECT_EQ(Fire(4, {Variant(1)}), E_UNEXPECTED);
}

TEST_F(DispEventSinkTest, AnswersTheEventInterfaceAndIDispatchOnly) {
    ComPtr<IDispatch> dispatch;
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(sink->QueryInterface(DIID__IProbeEvents, reinterpret_cast<void**>(dispatch.Out())), S_OK);
    EXPECT_EQ(sink->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.Out())), S_OK);
    void* out = nullptr;
    EXPECT_EQ(sink->QueryInterface(IID_IProbe, &out), E_NOINTERFACE);
    UINT count = 7;
    EXPECT_EQ(sink->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(DispEventSinkTest, AdvisesAndUnadvisesASource) {
    auto source = winlib::MakeObject<winlibtest::ProbeSource>();
    IUnknown* sourceUnknown = source->Unknown();
    EXPECT_FALSE(sink->IsAdvised());
    ASSERT_EQ(sink->Advise(sourceUnknown), S_OK);
    EXPECT_TRUE(sink->IsAdvised());
    // A second Advise while already connected is refused with CONNECT_E_ADVISELIMIT.
    EXPECT_EQ(sink->Advise(sourceUnknown), CONNECT_E_ADVISELIMIT) << "one connection at a time";

    EXPECT_EQ(source->FirePing(L"carol", 5), S_OK);
    // The handler's E_ABORT reaches the code that fired the event.
    EXPECT_EQ(source->FireFlag(false), E_ABORT);
    EXPECT_EQ(listener.log, (std::vector<std::wstring>{L"ping carol 5", L"flag off"}));

    ASSERT_EQ(sink->Unadvise(sourceUnknown), S_OK);
    EXPECT_FALSE(sink->IsAdvised());
    EXPECT_EQ(sink->Unadvise(sourceUnknown), CONNECT_E_NOCONNECTION);
    // After Unadvise the source still fires successfully, but the log stays at its two entries.
    EXPECT_EQ(source->FirePing(L"dave", 6), S_OK);
    EXPECT_EQ(listener.log.size(), 2u);
}

TEST_F(DispEventSinkTest, AHandlerMayDisconnectItsOwnSink) {
    auto source = winlib::MakeObject<winlibtest::ProbeSource>();
    IUnknown* sourceUnknown = source->Unknown();
    ASSERT_EQ(sink->Advise(sourceUnknown), S_OK);
    // The hook unadvises while the sink is inside its own Ping call; only the first firing gets
    // logged.
    listener.onPing = [&] { EXPECT_EQ(sink->Unadvise(sourceUnknown), S_OK); };
    EXPECT_EQ(source->FirePing(L"once", 1), S_OK);
    EXPECT_EQ(source->FirePing(L"twice", 2), S_OK);
    EXPECT_EQ(listener.log, std::vector<std::wstring>{L"ping once 1"});
}

TEST_F(DispEventSinkTest, AdviseNeedsASourceWithThatEventInterface) {
    winlibtest::CountingObject notASource;
    // An object that is not a source of the event interface gives E_NOINTERFACE, a null source
    // gives E_POINTER, and neither leaves the sink advised.
    EXPECT_EQ(sink->Advise(&notASource), E_NOINTERFACE);
    EXPECT_EQ(sink->Advise(nullptr), E_POINTER);
    EXPECT_FALSE(sink->IsAdvised());
}

}  // namespace
