/*
 * Exercises ExportWorker with a message-only window on the test thread. The job runs on another
 * thread and its progress arrives as posted messages. Cancelling reaches a running job and is
 * cleared for the next one, waiting dispatches messages sent to the waiting thread, an exception
 * counts as Failed, and destruction cancels and waits. The last test runs a CsvExporter grid
 * export through the worker: the export writes its own copy of the rows, and a cancelled export
 * leaves no file.
 */
#include "ExportWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "CsvExporter.h"
#include "StoreTestSupport.h"
#include "TempDir.h"
#include "TestWindows.h"
#include "UiTesting.h"

namespace {

constexpr UINT kProgress = WM_APP + 0x200;
constexpr UINT kPing = WM_APP + 0x201;

// The window the worker reports to, on the test's thread.
class ProgressWindow {
public:
    // Each kProgress message appends its wParam to `received` and then calls `onProgress`, if set;
    // kPing answers 42, so a job can tell its sent message was served.
    ProgressWindow() {
        m_window.map
            .On(kProgress,
                [this](winui::Message& m) -> LRESULT {
                    received.push_back(static_cast<int>(m.wParam));
                    if (onProgress) onProgress(static_cast<int>(m.wParam));
                    return 0;
                })
            .On(kPing, [](winui::Message&) -> LRESULT { return 42; });
        m_window.CreateMessageOnly(L"KelvarinExportProgress");
    }
    HWND Handle() const { return m_window.Handle(); }

    std::vector<int> received;
    std::function<void(int)> onProgress;

private:
    winui::testing::MapWindow m_window;
};

// A job that runs until it is cancelled, or fails after half a minute.
ExportOutcome UntilCancelled(const CancelTest& cancelled, const ProgressReport& progress) {
    progress(1);
    // Polls the cancel test about every millisecond; the 30 000 ms deadline makes a cancel that
    // never arrives fail instead of hanging.
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (!cancelled()) {
        if (GetTickCount64() > deadline) return ExportOutcome::Failed;
        Sleep(1);
    }
    return ExportOutcome::Cancelled;
}

TEST(ExportWorkerTest, RunsTheJobElsewhereAndPostsItsProgress) {
    ProgressWindow window;
    ExportWorker worker;
    const DWORD testThread = GetCurrentThreadId();
    DWORD jobThread = testThread;
    ASSERT_TRUE(worker.Start(
        [&](const CancelTest& cancelled, const ProgressReport& progress) {
            jobThread = GetCurrentThreadId();
            for (int percent : {0, 50, 100}) {
                if (cancelled()) return ExportOutcome::Cancelled;
                progress(percent);
            }
            return ExportOutcome::Finished;
        },
        window.Handle(), kProgress));
    // The first job may still run or may have ended without being waited for; either way m_thread
    // stays set until Wait, so a second Start is refused.
    EXPECT_FALSE(worker.Start([](const CancelTest&, const ProgressReport&) { return ExportOutcome::Finished; },
                              window.Handle(), kProgress))
        << "one job at a time";
    EXPECT_EQ(worker.Wait(), ExportOutcome::Finished);
    EXPECT_FALSE(worker.Running());
    EXPECT_NE(jobThread, testThread);
    // Posted, so they arrive once the thread serves its queue again.
    winui::testing::PumpUntil([&] { return window.received.size() == 3; }, 10000);
    EXPECT_EQ(window.received, (std::vector<int>{0, 50, 100}));
}

TEST(ExportWorkerTest, CancelReachesTheJobAndIsClearedForTheNext) {
    ProgressWindow window;
    ExportWorker worker;
    ASSERT_TRUE(worker.Start(UntilCancelled, window.Handle(), kProgress));
    worker.Cancel();
    EXPECT_EQ(worker.Wait(), ExportOutcome::Cancelled);

    // Starts true, so the check fails unless the job ran and found the flag cleared by the earlier
    // Wait.
    bool cancelledAtStart = true;
    ASSERT_TRUE(worker.Start(
        [&](const CancelTest& cancelled, const ProgressReport&) {
            cancelledAtStart = cancelled();
            return ExportOutcome::Finished;
        },
        window.Handle(), kProgress));
    EXPECT_EQ(worker.Wait(), ExportOutcome::Finished);
    EXPECT_FALSE(cancelledAtStart);
}

TEST(ExportWorkerTest, WaitingServesTheWindowsOfTheWaitingThread) {
    ProgressWindow window;
    ExportWorker worker;
    // The job needs an answer from the waiting thread's window: a plain
    // wait would never give it.
    ASSERT_TRUE(worker.Start(
        [&](const CancelTest&, const ProgressReport&) {
            DWORD_PTR answer = 0;
            // Sent, not posted: the call returns only once the test thread's Wait dispatches it,
            // and 20 s without that is Failed.
            if (!SendMessageTimeoutW(window.Handle(), kPing, 0, 0, SMTO_NORMAL, 20000, &answer)) return ExportOutcome::Failed;
            return answer == 42 ? ExportOutcome::Finished : ExportOutcome::Failed;
        },
        window.Handle(), kProgress));
    EXPECT_EQ(worker.Wait(), ExportOutcome::Finished);
}

TEST(ExportWorkerTest, AJobThatThrowsHasFailed) {
    ProgressWindow window;
    ExportWorker worker;
    ASSERT_TRUE(worker.Start([](const CancelTest&, const ProgressReport&) -> ExportOutcome {
        throw std::runtime_error("disk gone");
    },
                             window.Handle(), kProgress));
    EXPECT_EQ(worker.Wait(), ExportOutcome::Failed);
}

// Leaving the block destroys the worker while UntilCancelled still polls; `returned` is true
// afterwards only if the destructor cancelled the job and waited for it to return.
TEST(ExportWorkerTest, GoingAwayCancelsAndWaits) {
    ProgressWindow window;
    bool returned = false;
    {
        ExportWorker worker;
        ASSERT_TRUE(worker.Start(
            [&](const CancelTest& cancelled, const ProgressReport& progress) {
                const ExportOutcome outcome = UntilCancelled(cancelled, progress);
                returned = true;
                return outcome;
            },
            window.Handle(), kProgress));
    }
    EXPECT_TRUE(returned);
}

// The grid export through the worker: the rows the worker writes are the
// export's own copy, so the grid may change its rows while the user waits.
TEST(ExportWorkerTest, AGridExportCancelledThroughTheWorkerLeavesNoFile) {
    statementstest::OpenedHistory history(statementstest::OpenedHistory::Content::SchemaOnly);
    testsupport::TempDir dir;
    ProgressWindow window;
    ExportWorker worker;
    const CsvExporter exporter(MakeCsvSeparator(L","));
    // Fifty rows without a date; each becomes two lines that start with the separator.
    std::vector<CsvMessage> gridRows(50, CsvMessage{std::nullopt, L"sender", L"text"});

    // Finished: the grid lets go of its rows (on this thread, served while
    // the export is waited for) after the first row was written.
    std::atomic<bool> cleared{false};
    // Runs on the test thread while Wait pumps, so the first progress message empties the grid's
    // vector in the middle of the export.
    window.onProgress = [&](int) {
        gridRows.clear();
        cleared = true;
    };
    // Adapts ExportWorker to the JobRunner that ExportMessages takes: the job runs on the worker
    // with its cancel test wrapped, and only Finished counts as IDOK.
    const auto run = [&](const std::function<CancelTest(const CancelTest&)>& wrap) {
        return [&, wrap](const ExportJob& job) -> INT_PTR {
            worker.Start([&, wrap](const CancelTest& cancelled,
                                   const ProgressReport& progress) { return job(wrap(cancelled), progress); },
                         window.Handle(), kProgress);
            return worker.Wait() == ExportOutcome::Finished ? IDOK : IDCANCEL;
        };
    };
    const auto chooser = [&](const std::wstring& name) {
        return [&dir, name](const std::wstring&) { return std::optional<std::wstring>(dir.File(name)); };
    };
    ASSERT_EQ(exporter.ExportMessages(gridRows, chooser(L"all.csv"), {},
                                      run([&](const CancelTest& cancelled) -> CancelTest {
                                          return [&, cancelled, rows = 0]() mutable {
                                              // The third cancel check, before the third row,
                                              // blocks for up to 10 s until the grid has been
                                              // cleared, so the remaining rows are written after
                                              // the source vector is empty.
                                              if (++rows == 3) {
                                                  const ULONGLONG deadline = GetTickCount64() + 10000;
                                                  while (!cleared && GetTickCount64() < deadline) Sleep(1);
                                              }
                                              return cancelled();
                                          };
                                      })),
              0);
    EXPECT_TRUE(cleared);
    std::string expected = "\xEF\xBB\xBF";
    // All 50 rows still reach the file, because the export wrote from its own copy.
    for (int i = 0; i < 50; ++i) expected += ",\"sender\"\r\n,\"text\"\r\n";
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File(L"all.csv")), expected);

    // Cancelled: the worker's flag is raised after the third row.
    gridRows.assign(50, CsvMessage{std::nullopt, L"sender", L"text"});
    // Left set, the handler would empty the refilled rows again.
    window.onProgress = nullptr;
    // ExportMessages answers 0 for this cancelled run, just as for the finished one above.
    ASSERT_EQ(exporter.ExportMessages(gridRows, chooser(L"cancelled.csv"), {},
                                      run([&](const CancelTest& cancelled) -> CancelTest {
                                          return [&, cancelled, rows = 0]() mutable {
                                              // Cancelling on the fourth check makes that same
                                              // check return true, so the job stops after three
                                              // rows and the file is gone afterwards.
                                              if (++rows == 4) worker.Cancel();
                                              return cancelled();
                                          };
                                      })),
              0);
    EXPECT_FALSE(testsupport::FileExists(dir.File(L"cancelled.csv")));
}

}  // namespace
