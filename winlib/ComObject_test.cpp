/*
 * Tests the object and class-factory helpers with small COM classes that record their lifecycle.
 * The tests cover creation order and module locks, table-driven QueryInterface and identity, one
 * reference count shared by all interfaces, and cleanup after each way creation can fail. They
 * also cover concurrent counting, TryAddRef before, during and after holding, and creation through
 * a class table and its factory.
 */
#include <oleidl.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ClassFactory.h"
#include "ComObject.h"

namespace {

// What happened to the widgets of one test.
struct Lifecycle {
    int constructed = 0;
    int finalConstructs = 0;
    int finalReleases = 0;
    int destroyed = 0;
    std::vector<const char*> order;
};

// The two FinalConstruct cases fail after the object is built, and the two constructor cases fail
// before.
enum class Failure { None, FinalConstructFails, FinalConstructThrows, ConstructorThrowsBadAlloc, ConstructorThrows };

// A COM class with two interfaces, so the object has two IUnknown bases.
class Widget : public winlib::ObjectRoot, public IPersist, public IOleWindow {
public:
    Widget(Lifecycle& life, Failure failure = Failure::None) : m_life(life), m_failure(failure) {
        // These throw before any counter changes, so constructed stays 0 for them.
        if (failure == Failure::ConstructorThrowsBadAlloc) throw std::bad_alloc();
        if (failure == Failure::ConstructorThrows) throw std::runtime_error("no");
        ++m_life.constructed;
        m_life.order.push_back("construct");
    }
    ~Widget() {
        ++m_life.destroyed;
        m_life.order.push_back("destroy");
    }
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {
            winlib::Entry<Widget, IPersist>(),
            winlib::Entry<Widget, IOleWindow>(),
        };
        return table;
    }
    HRESULT FinalConstruct() {
        ++m_life.finalConstructs;
        m_life.order.push_back("final-construct");
        // Handing itself out and back must not end the object early.
        static_cast<IPersist*>(this)->AddRef();
        static_cast<IPersist*>(this)->Release();
        if (m_failure == Failure::FinalConstructThrows) throw std::runtime_error("no");
        return m_failure == Failure::FinalConstructFails ? E_ACCESSDENIED : S_OK;
    }
    void FinalRelease() {
        ++m_life.finalReleases;
        m_life.order.push_back("final-release");
        // Teardown that hands the object out once more must not end it twice.
        static_cast<IOleWindow*>(this)->AddRef();
        static_cast<IOleWindow*>(this)->Release();
    }

    STDMETHODIMP GetClassID(CLSID* out) override {
        if (!out) return E_POINTER;
        *out = CLSID_NULL;
        return S_OK;
    }
    STDMETHODIMP GetWindow(HWND* out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    Lifecycle& m_life;
    Failure m_failure;
};

// Tries to take a reference to itself while it is being destroyed.
class SelfHolder : public winlib::ObjectRoot, public IPersist {
public:
    explicit SelfHolder(std::optional<bool>& tookWhileDestroyed) : m_took(tookWhileDestroyed) {}
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {winlib::Entry<SelfHolder, IPersist>()};
        return table;
    }
    // This runs inside ~ComObject with the count at the destroying mark, so TryAddRef must refuse.
    // The result goes out through the reference for the test to read.
    void FinalRelease() { m_took = static_cast<winlib::ComObject<SelfHolder>*>(this)->TryAddRef(); }
    STDMETHODIMP GetClassID(CLSID* out) override {
        if (!out) return E_POINTER;
        *out = CLSID_NULL;
        return S_OK;
    }

private:
    std::optional<bool>& m_took;
};

// This is global because FactoryWidget must be default-constructible, so its counts add up over
// the whole program run.
Lifecycle g_factoryLife;

// The class-factory road needs a default-constructible class.
class FactoryWidget : public Widget {
public:
    FactoryWidget() : Widget(g_factoryLife) {}
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        // Only IPersist is listed, so asking for IOleWindow fails even though the class derives
        // from it.
        static const winlib::InterfaceEntry table[] = {winlib::Entry<FactoryWidget, IPersist>()};
        return table;
    }
};

// The CLSID the test's class table maps to FactoryWidget.
const CLSID kWidgetClsid = {0x1b7e3c2a, 0x55aa, 0x4c1e, {0x9b, 0x11, 0x20, 0x31, 0x42, 0x53, 0x64, 0x75}};

TEST(ComObject, LivesFromFinalConstructToFinalReleaseAndHoldsTheModule) {
    Lifecycle life;
    // Locks are compared to the count at the start rather than to zero.
    const long locksBefore = winlib::ModuleLockCount();
    {
        winlib::ObjectPtr<Widget> widget;
        ASSERT_EQ(winlib::CreateObject<Widget>(widget, life), S_OK);
        ASSERT_TRUE(widget);
        EXPECT_EQ(life.finalConstructs, 1);
        EXPECT_EQ(winlib::ModuleLockCount(), locksBefore + 1);
        EXPECT_EQ(life.finalReleases, 0);
    }
    // The order shows FinalConstruct ran after the constructor and FinalRelease before the
    // destructor, each once despite the AddRef/Release pairs inside them.
    EXPECT_EQ(life.order, (std::vector<const char*>{"construct", "final-construct", "final-release", "destroy"}));
    EXPECT_EQ(winlib::ModuleLockCount(), locksBefore);
}

TEST(ComObject, QueryInterfaceFollowsTheTable) {
    Lifecycle life;
    auto widget = winlib::MakeObject<Widget>(life);
    ASSERT_TRUE(widget);

    winlib::ComPtr<IPersist> persist;
    winlib::ComPtr<IOleWindow> window;
    ASSERT_EQ(widget->QueryInterface(IID_IPersist, reinterpret_cast<void**>(persist.Out())), S_OK);
    ASSERT_EQ(widget->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(window.Out())), S_OK);
    // The two interfaces are different base subobjects, so their pointers differ.
    EXPECT_NE(static_cast<void*>(persist.Get()), static_cast<void*>(window.Get()));

    // Identity: IUnknown from either interface is the same pointer, the
    // first entry of the table.
    winlib::ComPtr<IUnknown> fromPersist, fromWindow;
    ASSERT_EQ(persist.As(fromPersist), S_OK);
    ASSERT_EQ(window.As(fromWindow), S_OK);
    // IUnknown from either base resolves through the first table row, IPersist, so both results
    // equal the IPersist pointer and Unknown().
    EXPECT_EQ(fromPersist.Get(), fromWindow.Get());
    EXPECT_EQ(static_cast<void*>(fromPersist.Get()), static_cast<void*>(persist.Get()));
    EXPECT_EQ(fromPersist.Get(), widget->Unknown());

    // The out pointer starts non-null, so the check below shows that a miss clears it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(widget->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(widget->QueryInterface(IID_IPersist, nullptr), E_POINTER);

    // Calls through either interface reach the one object.
    CLSID clsid;
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(window->ContextSensitiveHelp(FALSE), E_NOTIMPL);
}

TEST(ComObject, ReferencesCountAcrossAllInterfaces) {
    Lifecycle life;
    {
        auto widget = winlib::MakeObject<Widget>(life);
        winlib::ComPtr<IOleWindow> window;
        ASSERT_EQ(widget->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(window.Out())), S_OK);
        // Dropping the creating pointer leaves only the IOleWindow reference, since there is one
        // count per object, not per interface.
        widget.Reset();
        EXPECT_EQ(life.destroyed, 0) << "the interface pointer still holds the object";
    }
    EXPECT_EQ(life.destroyed, 1);
}

TEST(ComObject, FailedCreationDestroysTheObjectAndReportsWhy) {
    struct Case {
        Failure failure;
        HRESULT expected;
        int constructed;
    };
    // constructed is 1 where the failure follows the constructor, so that object must also be
    // finally released and destroyed. It is 0 where the constructor throws and nothing was built.
    const Case cases[] = {
        {Failure::FinalConstructFails, E_ACCESSDENIED, 1},
        {Failure::FinalConstructThrows, E_UNEXPECTED, 1},
        {Failure::ConstructorThrowsBadAlloc, E_OUTOFMEMORY, 0},
        {Failure::ConstructorThrows, E_UNEXPECTED, 0},
    };
    const long locksBefore = winlib::ModuleLockCount();
    for (const Case& c : cases) {
        Lifecycle life;
        winlib::ObjectPtr<Widget> widget;
        EXPECT_EQ(winlib::CreateObject<Widget>(widget, life, c.failure), c.expected) << static_cast<int>(c.failure);
        EXPECT_FALSE(widget);
        EXPECT_EQ(life.constructed, c.constructed);
        EXPECT_EQ(life.destroyed, c.constructed) << "every object built is destroyed again";
        EXPECT_EQ(life.finalReleases, c.constructed);
        // The lock count returns to its start, so the ComObject constructor's lock was undone in
        // each case.
        EXPECT_EQ(winlib::ModuleLockCount(), locksBefore);
    }
}

TEST(ComObject, ConcurrentAddRefAndReleaseDestroyOnce) {
    Lifecycle life;
    auto widget = winlib::MakeObject<Widget>(life);
    IPersist* raw = widget.Get();
    std::vector<std::thread> threads;
    // Eight threads make 20000 AddRef/Release pairs each. The test's own reference stays held
    // throughout, so the count never reaches 0 and nothing is destroyed.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([raw] {
            for (int i = 0; i < 20000; ++i) {
                raw->AddRef();
                raw->Release();
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(life.destroyed, 0);
    widget.Reset();
    EXPECT_EQ(life.destroyed, 1);
}

// A reference is taken only while someone else holds one; it then keeps the
// object alive by itself. At 0 the object is on its way out and is not
// brought back.
TEST(ComObject, TryAddRefTakesAReferenceOnlyWhileTheObjectIsHeld) {
    struct Case {
        const char* name;
        std::function<bool()> tryAddRef;  // whether a reference was taken
        bool taken;
    };
    const Case cases[] = {
        {"held by a pointer",
         [] {
             Lifecycle life;
             auto widget = winlib::MakeObject<Widget>(life);
             winlib::ComObject<Widget>* raw = widget.Get();
             // The reference held by widget keeps the count above 0, so TryAddRef should succeed
             // here.
             const bool taken = raw->TryAddRef();
             widget.Reset();
             // After widget lets go, the taken reference alone must keep the object alive until
             // its Release.
             EXPECT_EQ(life.destroyed, taken ? 0 : 1) << "the reference taken does not hold the object";
             if (taken) raw->Release();
             EXPECT_EQ(life.destroyed, 1);
             return taken;
         },
         true},
        {"built, not held yet",
         [] {
             Lifecycle life;
             // The object is built directly, bypassing CreateObject, so its count is still 0 and
             // TryAddRef refuses. unique_ptr then deletes it without any Release.
             const auto widget = std::make_unique<winlib::ComObject<Widget>>(life);
             return widget->TryAddRef();
         },
         false},
        {"being destroyed",
         [] {
             std::optional<bool> took;
             // Creating and releasing at once runs FinalRelease, where SelfHolder calls TryAddRef.
             winlib::MakeObject<SelfHolder>(took).Reset();
             EXPECT_TRUE(took.has_value()) << "FinalRelease did not run";
             // value_or(true) makes a FinalRelease that never ran also fail the comparison with
             // false.
             return took.value_or(true);
         },
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.tryAddRef(), c.taken) << c.name;
}

TEST(ClassFactory, CreatesObjectsOfItsClassFromTheTable) {
    // The table has one row, which keeps kWidgetClsid by address.
    const winlib::ClassEntry table[] = {winlib::ClassEntryOf<FactoryWidget>(kWidgetClsid)};
    const long locksBefore = winlib::ModuleLockCount();
    {
        winlib::ComPtr<IClassFactory> factory;
        // This creates a fresh ClassFactory<FactoryWidget> and queries it for IClassFactory.
        ASSERT_EQ(winlib::GetClassObjectFromTable(table, kWidgetClsid, IID_IClassFactory,
                                                  reinterpret_cast<void**>(factory.Out())),
                  S_OK);

        winlib::ComPtr<IPersist> persist;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPersist, reinterpret_cast<void**>(persist.Out())), S_OK);
        // The counts are read as absolute values because this test is the only user of
        // g_factoryLife.
        EXPECT_EQ(g_factoryLife.finalConstructs, 1);

        // An interface the class lacks: no object is left alive.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IOleWindow, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        // The second object was built and then destroyed inside CreateInstance once its
        // QueryInterface failed. The first is still held by persist.
        EXPECT_EQ(g_factoryLife.destroyed, 1);

        // Any non-null outer is refused, here even a real object.
        EXPECT_EQ(factory->CreateInstance(persist.Get(), IID_IPersist, &out), CLASS_E_NOAGGREGATION);
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPersist, nullptr), E_POINTER);

        // The factory and persist hold their own locks, so the baseline is taken now to measure
        // LockServer's lock alone.
        const long locksWithObjects = winlib::ModuleLockCount();
        EXPECT_EQ(factory->LockServer(TRUE), S_OK);
        EXPECT_EQ(winlib::ModuleLockCount(), locksWithObjects + 1);
        EXPECT_EQ(factory->LockServer(FALSE), S_OK);
        EXPECT_EQ(winlib::ModuleLockCount(), locksWithObjects);
    }
    // Leaving the scope releases persist and the factory, and their module locks go with them.
    EXPECT_EQ(winlib::ModuleLockCount(), locksBefore);

    void* out = reinterpret_cast<void*>(1);
    // An unknown CLSID still clears the out pointer before failing.
    EXPECT_EQ(winlib::GetClassObjectFromTable(table, CLSID_NULL, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
