#include "CopyFailureSignal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The mirror raises in its module, the plug-in reads the reason in another:
// a library with a copy of this code of its own stands for the mirror.
class CopyFailureSignalAcrossModules : public testing::Test {
protected:
    using RaiseFunction = bool (*)(const wchar_t* reason);

    CopyFailureSignalAcrossModules()
        : m_library(LoadLibraryW(L"copy_failure_raiser.dll")),
          m_raise(m_library ? reinterpret_cast<RaiseFunction>(
                                  reinterpret_cast<void*>(GetProcAddress(m_library, "RaiseCopyFailure")))
                            : nullptr) {}
    ~CopyFailureSignalAcrossModules() override {
        if (m_library) FreeLibrary(m_library);
    }

    HMODULE m_library;
    RaiseFunction m_raise;
};

// Each reason the other module raised is the one read here once the event is
// heard, whole, and no longer than the slot: a shorter one after a longer
// one keeps nothing of it.
TEST_F(CopyFailureSignalAcrossModules, TheListenerReadsTheReasonTheOtherModuleRaised) {
    ASSERT_TRUE(m_raise) << "copy_failure_raiser.dll or its export is missing: error " << GetLastError();
    struct Case {
        const char* name;
        std::wstring raised;
        std::wstring read;
    };
    const std::wstring outsideAscii = L"cannot open C:\\Users\\Zo\u00eb\\\u65e5\u8a18.db";
    const std::wstring tooLong = std::wstring(copy_failure_signal::kReasonCapacity, L'i') + L"cut off";
    const Case cases[] = {
        {"longer than the slot", tooLong, tooLong.substr(0, copy_failure_signal::kReasonCapacity)},
        {"SQLite's own text", L"database disk image is malformed", L"database disk image is malformed"},
        {"outside ASCII", outsideAscii, outsideAscii},
        {"empty", L"", L""},
    };
    EXPECT_FALSE(m_raise(L"nobody listens")) << "heard with nobody listening";
    const UniqueHandle listener = copy_failure_signal::Open();
    ASSERT_TRUE(listener);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(m_raise(c.raised.c_str())) << "not heard";
        EXPECT_EQ(WaitForSingleObject(listener.Get(), 0), WAIT_OBJECT_0) << "the event is not set";
        EXPECT_EQ(copy_failure_signal::LastReason(), c.read);
    }
}

}  // namespace
