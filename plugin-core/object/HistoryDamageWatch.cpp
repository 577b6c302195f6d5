/*
 * Runs one background thread that waits on the server's named words plus a local stop event and a
 * local wake event, and serves whichever is set with its own action. While a history open is
 * pending, the thread also retries it every two seconds and reports a success through storeOpened.
 * The constructor opens each word, tracing and skipping any that fail, and starts the thread only
 * when both local events exist. The destructor sets stop and waits for the thread while pumping
 * messages. StoreLoaded only wakes the loop so it recomputes the timeout.
 */
#include "HistoryDamageWatch.h"

#include <windows.h>
#include <process.h>

#include <string>

#include "CopyFailureNotice.h"
#include "CopyFailureSignal.h"
#include "HistoryDamageSignal.h"
#include "HistoryRefillSignal.h"
#include "HistorySetAside.h"
#include "HistoryWriteNotice.h"
#include "MessengerReadNotice.h"
#include "Nardwell.h"
#include "SalvageGuards.h"
#include "PumpingWait.h"
#include "Trace.h"

namespace {
// While a history open is pending, the wait lapses after this long and the open is tried again.
constexpr DWORD kRetryOpenMs = 2000;

// One event the watch waits on and what its word asks for.
struct Watched {
    HANDLE event;
    std::function<void()> serve;
};

// The event of one of the server's words. One that did not open is traced
// and skipped: that word is missed, the others are still served.
UniqueHandle Heard(UniqueHandle event, const std::wstring& name) {
    // GetLastError is evaluated as an argument, before the trace call itself runs.
    if (!event) PluginTraceW(L"The history watch misses the word %ls: error %lu", name.c_str(), GetLastError());
    return event;
}
}  // namespace

HistoryDamageWatch::HistoryDamageWatch(std::function<void()> storeOpened, std::function<void()> writtenAgain,
                                       std::function<void()> readAgain)
    : m_storeOpened(std::move(storeOpened)),
      m_writtenAgain(std::move(writtenAgain)),
      m_readAgain(std::move(readAgain)),
      m_signal(Heard(history_damage_signal::Open(), history_damage_signal::Name())),
      m_copyFailedSignal(Heard(copy_failure_signal::Open(), copy_failure_signal::Name())),
      m_writtenAgainSignal(Heard(history_damage_signal::OpenWrittenAgain(), history_damage_signal::WrittenAgainName())),
      m_readAgainSignal(Heard(history_refill_signal::OpenReadAgain(), history_refill_signal::ReadAgainName())),
      m_takeUpSignal(Heard(salvage_guards::OpenTakeUpAgain(), salvage_guards::TakeUpAgainName())),
      m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    // One entry for each kWriteFailures element, empty ones included, so Run can use the same
    // index for both; the same holds for kParts.
    for (const auto failure : history_damage_signal::kWriteFailures)
        m_writeSignals.push_back(Heard(history_damage_signal::Open(failure), history_damage_signal::Name(failure)));
    for (const auto part : messenger_read_signal::kParts)
        m_unreadSignals.push_back(Heard(messenger_read_signal::Open(part), messenger_read_signal::Name(part)));
    // The thread starts only when both local events exist; without the thread, the destructor
    // returns at once and no word is served.
    if (m_stop && m_wake)
        m_thread.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ThreadMain, this, 0, nullptr)));
    if (!m_thread) PluginTraceW(L"The watch for a damaged history did not start: error %lu", GetLastError());
}

HistoryDamageWatch::~HistoryDamageWatch() {
    if (!m_thread) return;
    // Manual-reset, so stop stays set until the loop sees it; the wait serves this thread's
    // messages meanwhile.
    SetEvent(m_stop.Get());
    winui::WaitPumping({m_thread.Get()}, INFINITE);
}

void HistoryDamageWatch::StoreLoaded() {
    // Wakes the loop only so that it recomputes its timeout from IsHistoryOpenPending.
    if (m_wake) SetEvent(m_wake.Get());
}

unsigned __stdcall HistoryDamageWatch::ThreadMain(void* self) {
    static_cast<HistoryDamageWatch*>(self)->Run();
    return 0;
}

void HistoryDamageWatch::Run() {
    bool stopped = false;
    std::vector<Watched> watched;
    // Events that did not open are left out, so `watched` and `events` keep the same order and
    // index.
    const auto watch = [&watched](const UniqueHandle& event, std::function<void()> serve) {
        if (event) watched.push_back({event.Get(), std::move(serve)});
    };
    // Of words set at once the earlier one here is served first: the damage
    // before all, and a failure before the word that ends its box.
    watch(m_stop, [&stopped] { stopped = true; });
    watch(m_signal, [] { SetAsideOpenHistoryIfDamaged(); });
    watch(m_wake, [] {});  // only looks again for a pending open
    for (size_t i = 0; i < m_writeSignals.size(); ++i) {
        const auto failure = history_damage_signal::kWriteFailures[i];
        watch(m_writeSignals[i], [failure] { TellHistoryNotWritable(failure); });
    }
    for (size_t i = 0; i < m_unreadSignals.size(); ++i) {
        const auto part = messenger_read_signal::kParts[i];
        watch(m_unreadSignals[i], [part] { TellMessengerFileUnread(part); });
    }
    watch(m_copyFailedSignal, [] { TellCopyFailed(copy_failure_signal::LastReason()); });
    // The owner's callbacks run on this watch thread.
    watch(m_writtenAgainSignal, [this] {
        if (m_writtenAgain) m_writtenAgain();
    });
    watch(m_readAgainSignal, [this] {
        if (m_readAgain) m_readAgain();
    });
    watch(m_takeUpSignal, [] { TakeUpPendingSalvagesAgain(); });
    std::vector<HANDLE> events;
    for (const Watched& each : watched) events.push_back(each.event);
    const auto count = static_cast<DWORD>(events.size());
    while (!stopped) {
        // The timeout is recomputed on each pass, so a pending open switches the loop to timed
        // retries.
        const DWORD woken =
            WaitForMultipleObjects(count, events.data(), FALSE, IsHistoryOpenPending() ? kRetryOpenMs : INFINITE);
        if (woken == WAIT_TIMEOUT) {
            // storeOpened is called only when a retry succeeds.
            if (RetryPendingHistoryOpen() && m_storeOpened) m_storeOpened();
        } else if (woken - WAIT_OBJECT_0 < count) {
            watched[woken - WAIT_OBJECT_0].serve();
        } else {
            break;  // the wait itself failed
        }
    }
}
