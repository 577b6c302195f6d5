// The plug-in object a messenger host gets through DllInitSkypeTarnet's
// maker: it says it has no account object and does nothing else.
#include <gtest/gtest.h>

#include <thread>

#include "PluginObjectInstall.h"
#include "ComCheck.h"
#include "SeamFakes.h"
#include "SkypeTarnet.h"

namespace {

// A host callback interface: records the farewell in its sixth operation.
class FakeHost {
public:
    // The five no-op operations fill the first five table slots, so Farewell lands in the sixth,
    // the one the object's destructor calls with the host's name.
    virtual void STDMETHODCALLTYPE First() {}
    virtual void STDMETHODCALLTYPE Second() {}
    virtual void STDMETHODCALLTYPE Third() {}
    virtual void STDMETHODCALLTYPE Fourth() {}
    virtual void STDMETHODCALLTYPE Fifth() {}
    virtual void STDMETHODCALLTYPE Farewell(BSTR name) { farewells.emplace_back(name, SysStringLen(name)); }
    // Declared last, after the operations the object reaches by position.
    virtual ~FakeHost() = default;
    std::vector<std::wstring> farewells;
};

TEST(MessengerHostObjectTest, SaysItHasNoAccountAndFinalizeThenReleaseEndsItOnce) {
    InstallPluginObject();
    bool comWorks = false;
    FakeHost host;
    testsupport::FakeMessageBoxes boxes;
    HRESULT opened = E_FAIL, settings = E_FAIL, finalized = E_FAIL;
    // The object is made, used and ended on a thread with its own apartment. Finalize drops the
    // object's reference and Release the caller's, so the destructor runs there once, and comWorks
    // then shows whether the thread's COM outlived the object's CoUninitialize.
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ISkypeTarnet* object = nullptr;
        InitSkypeTarnet(L"Messenger", &host, &object, nullptr);
        if (object) {
            LONG context = 0;
            opened = object->Open(&context);
            settings = object->ShowSettingsDlg(1, 2);
            finalized = object->Finalize();
            object->Release();
        }
        comWorks = plugintest::ComWorksOnThisThread();
        CoUninitialize();
    }).join();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"Create Skype object failed");
    EXPECT_EQ(boxes.Calls()[0].caption, L"Caption");
    EXPECT_EQ(opened, S_OK);
    EXPECT_EQ(settings, S_OK);
    EXPECT_EQ(finalized, S_OK);
    // Exactly one farewell, carrying the host name passed to InitSkypeTarnet.
    EXPECT_EQ(host.farewells, std::vector<std::wstring>{L"Messenger"});
    EXPECT_TRUE(comWorks) << "the thread's COM was uninitialised twice";
}

}  // namespace
