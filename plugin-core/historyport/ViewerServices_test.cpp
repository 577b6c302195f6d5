// The history window's services. The export on the populated history (see
// PopulatedHistory.h), in Europe/Berlin, with the dialogs replaced: the
// chooser names a file in a test folder and the runner runs the job here.
// The import with its real dialog on a made-up messenger database.
#include "ViewerServices.h"

#include <gtest/gtest.h>


#include "DialogDismisser.h"
#include "ExportDialog.h"
#include "FakeMessenger.h"
#include "ImportFixture.h"
#include "SeamFakes.h"
#include "SkypeInfo.h"
#include "StoreTestSupport.h"
#include "TempDir.h"

namespace {

constexpr std::int64_t kJuly5 = 1720130400;  // 2024-07-05 00:00 CEST
constexpr std::int64_t kDay = 86400;

// The expected times are local Berlin times, so SetUp refuses any other zone rather than let the
// day boundaries shift.
class ViewerServicesTest : public testing::Test {
protected:
    void SetUp() override {
        statementstest::UseWindowsTimeZone();
        ASSERT_TRUE(statementstest::IsBerlinTimeZone()) << "run with KELVARIN_WINE_TZ=Europe/Berlin";
    }

    // The chooser records the suggested name and returns `path` with no UI, and the replace
    // question always says yes. The runner runs the job on this thread with a cancel check that
    // never cancels and a progress sink that ignores its values; it records the outcome and
    // returns 1. The failure reporter is the real one.
    ExportDialogs Dialogs() {
        ExportDialogs dialogs;
        dialogs.chooser = [this](HWND) -> FileChooser {
            return [this](const std::wstring& defaultName) -> std::optional<std::wstring> {
                offered.push_back(defaultName);
                return path;
            };
        };
        dialogs.replaceAsker = [](HWND) -> ReplaceAsker { return [](const std::wstring&) { return true; }; };
        dialogs.runner = [this](HWND) -> JobRunner {
            return [this](const ExportJob& job) -> INT_PTR {
                outcomes.push_back(job([] { return false; }, [](int) {}));
                return 1;
            };
        };
        dialogs.failureReporter = ExportFailureReporter;
        return dialogs;
    }

    std::string Written() const { return testsupport::ReadFileBytes(path); }

    statementstest::OpenedHistory history;
    fakemessenger::Ptr<fakemessenger::FakeSkype> skype = fakemessenger::MakeSkype(L"me");
    SkypeInfo names{skype.Get()};
    testsupport::TempDir folder;
    // Declared after `folder`, so the folder exists when this initializer runs.
    std::wstring path = folder.File(L"export.csv");
    std::vector<std::wstring> offered;
    std::vector<ExportOutcome> outcomes;
};

// Kind 2 with start kJuly5 and end kJuly5 + 86400 covers one local day. Messages at 00:30 and
// 23:30 local time must appear, and nothing dated the 4th or the 6th.
TEST_F(ViewerServicesTest, APeriodIsExportedOverTheLocalDaysTheCalendarShows) {
    const HistoryWindowServices services = MakeViewerServices(names, Dialogs());
    // The local 5 July: the half past midnight after the 4th and the half
    // past eleven of the 5th, not the UTC day's two hours later.
    services.exportPeriod(nullptr, kJuly5, kJuly5 + kDay, {12}, 2);
    ASSERT_EQ(outcomes, std::vector<ExportOutcome>{ExportOutcome::Finished});
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_NE(offered.front().find(L"2024"), std::wstring::npos) << "the name tells the period";
    const std::string text = Written();
    EXPECT_NE(text.find("2024-07-05 00:30"), std::string::npos) << text;
    EXPECT_NE(text.find("2024-07-05 23:30"), std::string::npos) << text;
    EXPECT_EQ(text.find("2024-07-06"), std::string::npos) << text;
    EXPECT_EQ(text.find("2024-07-04"), std::string::npos) << text;
}

// Both -1 and 3 are refused before the chooser is made, so no name is offered and no job runs.
TEST_F(ViewerServicesTest, AnUnknownPeriodKindExportsNothing) {
    const HistoryWindowServices services = MakeViewerServices(names, Dialogs());
    for (int kind : {-1, 3}) services.exportPeriod(nullptr, kJuly5, kJuly5 + kDay, {12}, kind);
    EXPECT_TRUE(offered.empty());
    EXPECT_TRUE(outcomes.empty());
}

// The second row has no time and is still written. Its inner quotes come out doubled, as CSV
// escapes them: first ""quoted"". Rows keep the order they were given, so "second" comes before
// "first".
TEST_F(ViewerServicesTest, GridRowsAreExportedInTheirOrder) {
    const HistoryWindowServices services = MakeViewerServices(names, Dialogs());
    services.exportRows(nullptr, {{kJuly5, L"Bob", L"second"}, {std::nullopt, L"Alice", L"first \"quoted\""}});
    ASSERT_EQ(outcomes, std::vector<ExportOutcome>{ExportOutcome::Finished});
    const std::string text = Written();
    const auto second = text.find("second");
    const auto first = text.find("first \"\"quoted\"\"");
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_LT(second, first);
}

// The file lies in a missing folder. Both the row export and the period export end in the real
// failure reporter, whose message boxes are captured. Neither reaches the runner.
TEST_F(ViewerServicesTest, AFileThatCannotBeMadeIsReportedWithItsPathAndReason) {
    testsupport::FakeMessageBoxes boxes;
    path = folder.File(L"no such folder\\export.csv");
    const HistoryWindowServices services = MakeViewerServices(names, Dialogs());
    services.exportRows(nullptr, {{kJuly5, L"Bob", L"lost?"}});
    services.exportPeriod(nullptr, kJuly5, kJuly5 + kDay, {12}, 2);
    EXPECT_TRUE(outcomes.empty()) << "no progress without a file";
    const auto shown = boxes.Calls();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.text, CsvCreateFailureText(path, ERROR_PATH_NOT_FOUND));
        EXPECT_EQ(box.flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    }
}

// This runs the real import dialog with the default export dialogs. The message box handler
// captures the summary text, and the dismisser only waits, giving up after 60000 ms; GaveUp false
// means the dialog finished on its own.
TEST(ViewerServicesImport, TheImportReadsTheNameCachesAccount) {
    importtest::ImportWorld world;
    world.AddChats(3);
    auto account = world.Account(importtest::ChatIds(3));
    SkypeInfo names(account.Get());
    std::vector<std::wstring> boxes;
    seams::SetMessageBoxHandler([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    winui::testing::DialogDismisser safety([](HWND) { return winui::testing::DialogDismisser::Step::Wait(); },
                                           60000);
    MakeViewerServices(names).runImport(nullptr);
    // Resetting the handler keeps this capture from reaching later tests.
    seams::SetMessageBoxHandler(nullptr);
    EXPECT_FALSE(safety.GaveUp());
    EXPECT_EQ(world.ImportedCount(), L"3");
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"3 conversations were successfully processed and added."});
}

}  // namespace
