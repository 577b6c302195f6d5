#include "ProcessEvents.h"

#include <gtest/gtest.h>

namespace {

// An event is heard only while someone in the process holds it open; a
// raise that nobody hears says so and is not kept for a later listener.
TEST(ProcessEvents, ARaiseSaysWhetherAnyoneHeardIt) {
    const std::wstring name = process_events::HistoryEventName(L"ProcessEventsTest");
    EXPECT_FALSE(process_events::RaiseProcessEvent(name)) << "heard with nobody listening";
    {
        const UniqueHandle listener = process_events::OpenProcessEvent(name);
        ASSERT_TRUE(listener);
        EXPECT_EQ(WaitForSingleObject(listener.Get(), 0), WAIT_TIMEOUT) << "the unheard raise was kept";
        EXPECT_TRUE(process_events::RaiseProcessEvent(name));
        EXPECT_EQ(WaitForSingleObject(listener.Get(), 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(listener.Get(), 0), WAIT_TIMEOUT) << "not reset once taken";
    }
    EXPECT_FALSE(process_events::RaiseProcessEvent(name)) << "heard after the listener went";
}

}  // namespace
