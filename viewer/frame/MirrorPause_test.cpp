/*
 * Checks that a pause resets the named event while alive, and sets it again and closes its handle
 * when it ends, even through an exception. Without the event it does nothing.
 */
#include "MirrorPause.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "StopSyncEventName.h"
#include "UniqueHandle.h"

namespace {

class MirrorPauseTest : public testing::Test {
protected:
    void SetUp() override {
        // A name unique to this process keeps concurrent test runs from sharing one event.
        stop_sync_event::SetNameForTests(L"Local\\KelvarinStopSincViewerTests" + std::to_wstring(GetCurrentProcessId()));
    }
    void TearDown() override {
        if (m_event) CloseHandle(m_event);
        // Clearing the override sends later tests back to the real name.
        stop_sync_event::SetNameForTests(L"");
    }
    void CreateSignalledEvent() {
        // The event is manual-reset and created signalled, so the pause's reset is visible, and
        // this handle keeps the named event in existence while the pause opens it.
        m_event = CreateEventW(nullptr, TRUE, TRUE, stop_sync_event::Name().c_str());
        ASSERT_TRUE(m_event);
    }
    // A zero-timeout wait only reads the state of a manual-reset event.
    bool Signalled() const { return WaitForSingleObject(m_event, 0) == WAIT_OBJECT_0; }
    static DWORD Handles() {
        DWORD count = 0;
        GetProcessHandleCount(GetCurrentProcess(), &count);
        return count;
    }
    HANDLE m_event = nullptr;
};

TEST_F(MirrorPauseTest, PausedWhileAliveAndResumedAfterwards) {
    CreateSignalledEvent();
    // Comparing the process handle count before and after shows that the pause closed the handle
    // it opened.
    const DWORD before = Handles();
    {
        MirrorPause pause;
        EXPECT_TRUE(pause.Active());
        EXPECT_FALSE(Signalled()) << "reset during the import";
    }
    EXPECT_TRUE(Signalled()) << "set after it";
    EXPECT_EQ(Handles(), before) << "the event handle is closed";
}

TEST_F(MirrorPauseTest, AnImportThatThrowsStillResumesTheMirror) {
    CreateSignalledEvent();
    const DWORD before = Handles();
    EXPECT_THROW(
        {
            MirrorPause pause;
            throw std::runtime_error("dialog failed");
        },
        std::runtime_error);
    EXPECT_TRUE(Signalled());
    EXPECT_EQ(Handles(), before);
}

// The import pauses the mirror of its own session only: the event another
// signed-in user's mirror would wait on (the machine-wide name) stays set.
TEST(MirrorPauseNameTest, PausesTheSessionsEventAndNotTheMachinesOne) {
    stop_sync_event::SetNameForTests(L"");
    UniqueHandle session(CreateEventW(nullptr, TRUE, TRUE, L"Local\\KelvarinStopSinc"));
    UniqueHandle machine(CreateEventW(nullptr, TRUE, TRUE, L"Global\\KelvarinStopSinc"));
    ASSERT_TRUE(session && machine);
    // CreateEventW on an event that already exists keeps its state, so it is set here to start
    // from signalled.
    SetEvent(session.Get());  // made by a mirror of this session already, perhaps
    {
        MirrorPause pause;
        EXPECT_TRUE(pause.Active());
        EXPECT_EQ(WaitForSingleObject(session.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "the session's mirror is not paused";
        EXPECT_EQ(WaitForSingleObject(machine.Get(), 0), WAIT_OBJECT_0) << "another user's mirror was paused";
    }
    EXPECT_EQ(WaitForSingleObject(session.Get(), 0), WAIT_OBJECT_0);
}

TEST_F(MirrorPauseTest, WithoutTheEventNothingIsPaused) {
    // No event exists under this test's name, so opening it fails.
    MirrorPause pause;
    EXPECT_FALSE(pause.Active());
}

}  // namespace
