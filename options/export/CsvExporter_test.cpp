/*
 * Drives CsvExporter end to end against a schema-only history database kept in Berlin time, and
 * reads back the exact bytes written. Message lists and period queries go through the exporter, a
 * file chooser and a job runner. InlineRunner stands in for the progress dialog: it runs the job
 * on the calling thread and records every progress value and the job's outcome. Period exports are
 * checked against ReferenceExport, one unsliced SQLite query whose rows are written with the same
 * AppendCsvMessage, so reading in slices must give identical bytes. Other tests cover
 * cancellation, failed file creation, failed queries, and whether the job or the dialog decides
 * that the file stays.
 */
#include "CsvExporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BodyXmlToText.h"
#include "ColumnReaders.h"
#include "EngineTestSupport.h"
#include "ImportScript.h"
#include "MainDb.h"
#include "PeriodQuery.h"
#include "QueryRunner.h"
#include "StoreTestSupport.h"
#include "StoreSeams.h"
#include "TempDir.h"
#include "Utf8Conversion.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFileBytes;

constexpr char kBom[] = "\xEF\xBB\xBF";
// 2024-07-01 00:00 in Berlin (summer time), as Unix time.
constexpr std::int64_t kJuly1 = 1719784800;
constexpr std::int64_t kJuly2 = kJuly1 + 86400;

// The period's rows query, told apart from the count by its select list.
bool IsRowsQuery(const std::wstring& query) {
    // Any arguments will do. Only the text before " from ", the select list, is compared, and the
    // select list is what sets the rows query apart from the count query.
    const std::wstring rows = PeriodRowsQuery(0, 1, {});
    return query.starts_with(rows.substr(0, rows.find(L" from ")));
}

// What one statement that has SQLite format every date gives for the
// period, written as the export writes its rows: the reference for the
// sliced export's bytes.
std::string ReferenceExport(std::int64_t start, std::int64_t end, int conversation, const CsvSeparator& separator) {
    // Dates come from SQLite's datetime with 'localtime'. The inner join on Users drops messages
    // whose sender has no user row, deleted messages are left out, and messages at the same second
    // keep id order. The sliced export has to match this order byte for byte.
    const std::wstring query =
        L"select datetime(mess.[skype_timestamp], 'unixepoch', 'localtime'), u.[displayname], mess.[body] "
        L"from [Messages] as mess inner join Users as u on mess.[sender_id] = u.[skype_id] "
        L"where mess.[skype_timestamp] >= " + std::to_wstring(start) + L" and mess.[skype_timestamp] < " +
        std::to_wstring(end) + L" and mess.[conv_id] = " + std::to_wstring(conversation) +
        L" and mess.isdeleted is null order by mess.[skype_timestamp], mess.[id]";
    // Reaches the row callback through the runner's void* context. Because the text starts with
    // the BOM, the result can be compared with a whole file.
    struct Rows {
        std::string text;
        const CsvSeparator* separator;
    } expected{kBom, &separator};
    // A non-zero result fails the test, so a partial reference is never taken as the expected
    // bytes.
    EXPECT_EQ(RunQueryReportingFailure(query,
                                       [](void* context, sqlite3_stmt* statement) {
                                           auto* rows = static_cast<Rows*>(context);
                                           AppendCsvMessage(rows->text, *rows->separator,
                                                            Utf16ToUtf8(ColumnText(statement, 0)),
                                                            ColumnText(statement, 1),
                                                            BodyXmlToText(ColumnText(statement, 2)));
                                           return 0;
                                       },
                                       &expected),
              0);
    return expected.text;
}

// The day tests expect the period to begin at kJuly1, local midnight in summer time, even though
// this date says summer time is not in force. The expected boundary holds only if that flag is not
// taken at face value.
std::tm LocalDate(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_isdst = 0;  // as the calendar hands it over
    return date;
}

// Runs the job at once on this thread, recording its progress.
struct InlineRunner {
    std::vector<int> progress;
    ExportOutcome outcome = ExportOutcome::Failed;
    // Tests that cancel replace this with a counter; the default never cancels.
    std::function<bool()> cancelled = [] { return false; };

    // The returned runner refers to this object, so the InlineRunner must outlive the export call.
    // The runner answers IDOK for a finished job and IDCANCEL for a cancelled or failed one.
    JobRunner Runner() {
        return [this](const ExportJob& job) -> INT_PTR {
            outcome = job(cancelled, [this](int percent) { progress.push_back(percent); });
            return outcome == ExportOutcome::Finished ? IDOK : IDCANCEL;
        };
    }
};

class CsvExporterTest : public testing::Test {
protected:
    void SetUp() override {
        statementstest::UseWindowsTimeZone();
        // Every expected date is a Berlin local time, so the test refuses to run in any other
        // zone.
        ASSERT_TRUE(statementstest::IsBerlinTimeZone()) << "run with KELVARIN_WINE_TZ=Europe/Berlin";
        // User 1's display name contains quotes, which exercises quote doubling. User 2 has a NULL
        // display name, which exports as an empty quoted name.
        m_history.Execute(L"insert into Users (skype_id, displayname, name, isauthorized) values "
                          L"(1, 'Ann \"Annie\" Lee', 'ann', 1), (2, NULL, 'nobody', 1)");
    }
    // `body` is pasted into the SQL as it stands, so callers pass a quoted literal, NULL or an
    // expression. Deleted messages get isdeleted 1; all others get NULL.
    void AddMessage(int skypeId, int conversation, int sender, std::int64_t time, const std::wstring& body,
                    bool deleted = false) {
        m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, isdeleted) "
                          L"values (" + body + L", " + std::to_wstring(conversation) + L", " +
                          std::to_wstring(sender) + L", " + std::to_wstring(skypeId) + L", " +
                          std::to_wstring(time) + L", " + (deleted ? L"1" : L"null") + L")");
    }
    // Records the default name the exporter offers and answers with `name` inside the temp folder,
    // whatever that default was. The exporter adds ".csv" itself, as the tests that choose "grid"
    // and "kept" show.
    FileChooser Choose(const std::wstring& name) {
        return [this, name](const std::wstring& defaultName) {
            offeredNames.push_back(defaultName);
            return std::optional<std::wstring>(m_dir.File(name));
        };
    }

    statementstest::OpenedHistory m_history{statementstest::OpenedHistory::Content::SchemaOnly};
    testsupport::TempDir m_dir;
    // Comma-separated, which every expected byte string assumes.
    const CsvExporter m_exporter{MakeCsvSeparator(L",")};
    std::vector<std::wstring> offeredNames;
};

TEST_F(CsvExporterTest, GridRowsAreWrittenByteForByte) {
    InlineRunner runner;
    // Each message becomes two CRLF lines: the date and the quoted name, then an empty first field
    // and the quoted body. The row with no time and empty texts therefore gives an empty date and
    // two empty quoted fields.
    const std::vector<CsvMessage> rows = {
        {kJuly1 + 23 * 3600 + 30 * 60, L"Bob \"B\" O'Brien", L"He said \"hi\"\nnext line"},
        {std::nullopt, L"", L""},
        {1704888000, L"\u00dcrs", L"\u20ac 5"},  // 2024-01-10 12:00 UTC, winter time
    };
    ASSERT_EQ(m_exporter.ExportMessages(rows, Choose(L"grid"), {}, runner.Runner()), 0);

    // A message list has no default name to offer.
    EXPECT_EQ(offeredNames, std::vector<std::wstring>{L""});
    EXPECT_EQ(runner.outcome, ExportOutcome::Finished);
    EXPECT_EQ(ReadFileBytes(m_dir.File(L"grid.csv")),
              std::string(kBom) +
                  "2024-07-01 23:30:00,\"Bob \"\"B\"\" O'Brien\"\r\n,\"He said \"\"hi\"\"\nnext line\"\r\n"
                  ",\"\"\r\n,\"\"\r\n"
                  "2024-01-10 13:00:00,\"\xC3\x9Crs\"\r\n,\"\xE2\x82\xAC 5\"\r\n");
    // The expected list fits this pattern: 0 before any row, then written*100/3 after each row
    // held below 100 (33, 66, then 99 where 100 would come), and 100 only once the job has
    // finished.
    EXPECT_EQ(runner.progress, (std::vector<int>{0, 33, 66, 99, 100}));
}

TEST_F(CsvExporterTest, APeriodExportsItsLocalDayWithoutDeletedMessages) {
    // Of these eight messages, only 2, 3 and 7 survive. Messages 1 and 8 lie outside [kJuly1,
    // kJuly2), 4 is deleted, 5's sender has no Users row, and 6 belongs to conversation 11.
    AddMessage(1, 10, 1, kJuly1 - 1, L"'the day before'");
    // The entities come out as plain characters, and the quotes are then doubled in the CSV field.
    AddMessage(2, 10, 1, kJuly1 + 30 * 60, L"'a &amp; b &quot;q&quot;'");
    AddMessage(3, 10, 2, kJuly1 + 3600, L"NULL");  // no display name, no body
    AddMessage(4, 10, 1, kJuly1 + 7200, L"'deleted'", /*deleted=*/true);
    AddMessage(5, 10, 7, kJuly1 + 7300, L"'unknown sender'");
    AddMessage(6, 11, 1, kJuly1 + 7400, L"'other conversation'");
    AddMessage(7, 10, 1, kJuly2 - 1, L"'last second'");
    AddMessage(8, 10, 1, kJuly2 + 30 * 60, L"'the day after'");
    // The offered file name is built from this conversation's display name and the day.
    m_history.Execute(L"insert into Conversations (skype_id, identity, displayname, type, date) values "
                      L"(10, 'ann', 'Ann', 1, 0)");
    InlineRunner runner;

    ASSERT_EQ(m_exporter.ExportPeriod(LocalDate(2024, 7, 1), LocalDate(2024, 7, 2), {10}, ExportPeriodKind::Day,
                                      Choose(L"day.csv"), {}, runner.Runner()),
              0);

    EXPECT_EQ(offeredNames, std::vector<std::wstring>{L"Ann - 2024-July-1"});
    EXPECT_EQ(ReadFileBytes(m_dir.File(L"day.csv")),
              std::string(kBom) +
                  "2024-07-01 00:30:00,\"Ann \"\"Annie\"\" Lee\"\r\n,\"a & b \"\"q\"\"\"\r\n"
                  "2024-07-01 01:00:00,\"\"\r\n,\"\"\r\n"
                  "2024-07-01 23:59:59,\"Ann \"\"Annie\"\" Lee\"\r\n,\"last second\"\r\n");
    // Three rows are counted: 33, 66, and 99 where 3*100/3 would reach 100. Unlike a message list,
    // no 0 comes first.
    EXPECT_EQ(runner.progress, (std::vector<int>{33, 66, 99, 100}));
}

// Nothing matches, so the file holds only the byte-order mark and the only progress value is the
// final 100.
TEST_F(CsvExporterTest, AnEmptyPeriodEndsAtAHundred) {
    InlineRunner runner;
    ASSERT_EQ(m_exporter.ExportPeriod(LocalDate(2024, 7, 1), LocalDate(2024, 7, 2), {}, ExportPeriodKind::Day,
                                      Choose(L"empty.csv"), {}, runner.Runner()),
              0);
    EXPECT_EQ(runner.outcome, ExportOutcome::Finished);
    EXPECT_EQ(runner.progress, std::vector<int>{100});
    EXPECT_EQ(ReadFileBytes(m_dir.File(L"empty.csv")), kBom);
}

TEST_F(CsvExporterTest, MoreRowsThanCountedStayBelowAHundredUntilTheEnd) {
    for (int i = 0; i < 4; ++i) AddMessage(100 + i, 10, 1, kJuly1 + i, L"'m'");
    // Two more arrive between the count and the rows.
    bool added = false;
    // The observer inserts two rows just as the rows query is issued. The count therefore says
    // four, but six rows are written.
    seams::SetQueryObserver([&](const std::wstring& query) {
        // `added` limits the insert to the first rows query, in case the period is read in more
        // than one slice.
        if (!added && IsRowsQuery(query)) {
            added = true;
            m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp) values "
                              L"('late', 10, 1, 200, " + std::to_wstring(kJuly1 + 10) + L"), "
                              L"('late', 10, 1, 201, " + std::to_wstring(kJuly1 + 11) + L")");
        }
    });
    // Calls WritePeriodMessages directly on a file made here, with no chooser or runner involved.
    std::optional<CsvFile> file = CsvFile::Create(m_dir.File(L"late.csv"), {});
    ASSERT_TRUE(file);
    std::vector<int> progress;
    const ExportOutcome outcome = m_exporter.WritePeriodMessages(
        kJuly1, kJuly2, {}, *file, [] { return false; }, [&](int percent) { progress.push_back(percent); });
    seams::SetQueryObserver({});
    EXPECT_EQ(outcome, ExportOutcome::Finished);
    // The values are 25, 50, 75, then 99 where the fourth row would reach 100. The fifth and sixth
    // rows add no new value, and 100 comes only at the end.
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 99, 100}));
}

TEST_F(CsvExporterTest, ALongPeriodIsReadInSlicesWithTheSameBytes) {
    // 5,000 messages in one conversation, several per second at times.
    {
        std::wstring values;
        // i / 3 puts three messages in each second, and skype_id falls as i rises. Any order other
        // than the reference's would therefore show up as different bytes.
        for (int i = 0; i < 5000; ++i) {
            if (!values.empty()) values += L",";
            values += L"('text " + std::to_wstring(i) + L"', 10, 1, " + std::to_wstring(10000 + (4999 - i)) + L", " +
                      std::to_wstring(kJuly1 + i / 3) + L")";
        }
        m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp) values " +
                          values);
    }
    // Built before the export from the same data, as one unsliced query.
    const std::string expected = ReferenceExport(kJuly1, kJuly2, 10, m_exporter.Separator());

    // Records the queries issued while it lives, so the export's rows queries can be counted.
    enginetest::RecordedQueries queries;
    InlineRunner runner;
    ASSERT_EQ(m_exporter.ExportPeriod(LocalDate(2024, 7, 1), LocalDate(2024, 7, 2), {10}, ExportPeriodKind::Day,
                                      Choose(L"long.csv"), {}, runner.Runner()),
              0);

    EXPECT_EQ(ReadFileBytes(m_dir.File(L"long.csv")), expected);
    const std::vector<std::wstring> all = queries.Queries();
    EXPECT_GT(std::count_if(all.begin(), all.end(), IsRowsQuery), 1) << "the history lock is let go between slices";
    EXPECT_EQ(runner.progress.size(), 101u);
    EXPECT_EQ(runner.progress.back(), 100);
}

TEST_F(CsvExporterTest, PeriodDatesAreSQLitesAcrossSummerTimeDaysAndItsRange) {
    // Berlin: summer time begins 2024-03-31 01:00 UTC and ends 2024-10-27
    // 01:00 UTC, when 02:30 local comes twice.
    const struct {
        const wchar_t* time;
        const char* local;  // SQLite's text, where it is worth spelling out
    } times[] = {
        {L"1711846799", "2024-03-31 01:59:59"},
        {L"1711846800", "2024-03-31 03:00:00"},
        {L"1729989000", "2024-10-27 02:30:00"},
        {L"1729990799", "2024-10-27 02:59:59"},  // the last second of summer time
        {L"1729990800", "2024-10-27 02:00:00"},
        {L"1729992600", "2024-10-27 02:30:00"},  // an hour later, the same text
        {L"1729992600", "2024-10-27 02:30:00"},  // the same second again
        {L"1719784799", "2024-06-30 23:59:59"},  // local midnight between two seconds
        {L"1719784800", "2024-07-01 00:00:00"},
        {L"1719871200", "2024-07-02 00:00:00"},  // one day later to the second
        {L"1704063600", "2024-01-01 00:00:00"},  // New Year in winter time
        {L"0", "1970-01-01 01:00:00"},
        {L"2147385600", "2038-01-18 01:00:00"},  // the last time localtime gets unchanged
        {L"2147385601", nullptr},                // SQLite moves the year first
        {L"2240000000", nullptr},                // 2040
        {L"1719835200.75", nullptr},             // not a whole second
        {L"-86400", nullptr},                    // before 1970
        {L"260000000000", nullptr},              // after 9999: SQLite has no date, the field stays empty
    };
    int id = 1;
    // Each body holds its time as text after "at ". The update below copies that text into
    // skype_timestamp, so a value such as 1719835200.75 is stored as a SQLite number instead of
    // passing through AddMessage's integer parameter.
    for (const auto& t : times) AddMessage(id++, 10, 1, 0, L"'at ' || " + std::wstring(t.time));
    // substr from position 4 skips the three characters "at ". The numeric cast keeps whole values
    // as integers and turns the fractional one into a real.
    m_history.Execute(L"update Messages set skype_timestamp = cast(substr(body, 4) as numeric)");
    // Wide enough to take in every time in the table, from -86400 up to 260000000000.
    const std::int64_t start = -100000000, end = 300000000000;
    const std::string expected = ReferenceExport(start, end, 10, m_exporter.Separator());
    // These checks run on the reference, so the table's texts describe what SQLite gives, not what
    // the exporter gives.
    for (const auto& t : times) {
        if (t.local) {
            EXPECT_NE(expected.find(std::string(t.local) + ",\"Ann"), std::string::npos) << t.local;
        }
    }
    // The time past 9999 has no date, so its line starts with the comma before the name.
    EXPECT_NE(expected.find("\r\n,\"Ann \"\"Annie\"\" Lee\"\r\n,\"at 260000000000\""), std::string::npos);

    std::optional<CsvFile> file = CsvFile::Create(m_dir.File(L"dates.csv"), {});
    ASSERT_TRUE(file);
    // The export must reproduce the reference exactly, including the rows whose dates are left to
    // SQLite.
    EXPECT_EQ(m_exporter.WritePeriodMessages(start, end, {10}, *file, [] { return false; }, [](int) {}),
              ExportOutcome::Finished);
    EXPECT_EQ(ReadFileBytes(m_dir.File(L"dates.csv")), expected);
}

TEST_F(CsvExporterTest, CancelLeavesNoFileAndTheAskerDecidesAboutAnExistingOne) {
    // Ten identical rows, so each row is worth ten percent of the progress.
    const std::vector<CsvMessage> rows(10, CsvMessage{std::nullopt, L"s", L"t"});
    const std::wstring path = m_dir.File(L"kept.csv");
    testsupport::WriteFileBytes(path, "precious");

    // No: nothing runs and the file stays.
    InlineRunner never;
    // -1 means the asker declined, so the runner was never called.
    EXPECT_EQ(m_exporter.ExportMessages(rows, Choose(L"kept"), [](const std::wstring&) { return false; },
                                        never.Runner()),
              -1);
    EXPECT_TRUE(never.progress.empty());
    EXPECT_EQ(ReadFileBytes(path), "precious");

    // Yes, then cancelled after three rows: the new file goes.
    InlineRunner cancelling;
    int asked = 0;
    // Three checks pass and three rows are written (progress 0, then 10, 20, 30); the fourth check
    // stops the job.
    cancelling.cancelled = [&] { return ++asked > 3; };
    // The result is 0 because the job ran, whatever its outcome. The existing file, replaced at
    // the asker's yes, is deleted together with the partial export.
    EXPECT_EQ(m_exporter.ExportMessages(rows, Choose(L"kept"), [](const std::wstring&) { return true; },
                                        cancelling.Runner()),
              0);
    EXPECT_EQ(cancelling.outcome, ExportOutcome::Cancelled);
    EXPECT_EQ(cancelling.progress, (std::vector<int>{0, 10, 20, 30}));
    EXPECT_FALSE(FileExists(path));

    // No file chosen.
    EXPECT_EQ(m_exporter.ExportMessages(rows, [](const std::wstring&) { return std::optional<std::wstring>(); }, {},
                                        never.Runner()),
              -1);
}

TEST_F(CsvExporterTest, AFileThatCannotBeMadeIsAFailureWithThePathAndTheSystemsReason) {
    const std::vector<CsvMessage> rows(3, CsvMessage{std::nullopt, L"s", L"t"});
    const std::wstring existing = m_dir.File(L"existing.csv");
    testsupport::WriteFileBytes(existing, "kept");
    // A folder carries the chosen file's name, so a file cannot be created at that path.
    ASSERT_TRUE(CreateDirectoryW(m_dir.File(L"a folder.csv").c_str(), nullptr));
    struct Case {
        const wchar_t* chosen;
        bool replace;  // the answer to "replace the existing file?"
        DWORD reason;  // ERROR_SUCCESS: nothing to report
    };
    const Case cases[] = {
        {L"missing\\out.csv", false, ERROR_PATH_NOT_FOUND},
        {L"a folder.csv", true, ERROR_ACCESS_DENIED},
        // Kept at the user's word: a choice, not a failure.
        {L"existing.csv", false, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        const std::wstring path = m_dir.File(c.chosen);
        std::vector<std::wstring> reported;
        InlineRunner never;
        // Every case returns -1 and runs no job. Only real failures reach the reporter, exactly
        // once, with the text built from the path and the system's error code.
        const int answer = m_exporter.ExportMessages(
            rows, Choose(c.chosen), [&](const std::wstring&) { return c.replace; }, never.Runner(),
            [&](const std::wstring& message) { reported.push_back(message); });
        EXPECT_EQ(answer, -1) << testing::PrintToString(path);
        EXPECT_TRUE(never.progress.empty()) << testing::PrintToString(path);
        if (c.reason == ERROR_SUCCESS) {
            EXPECT_TRUE(reported.empty()) << testing::PrintToString(path);
            continue;
        }
        ASSERT_EQ(reported.size(), 1u) << testing::PrintToString(path);
        EXPECT_EQ(reported.front(), CsvCreateFailureText(path, c.reason));
        EXPECT_NE(reported.front().find(path), std::wstring::npos);
    }
    // None of the cases touched the existing file.
    EXPECT_EQ(ReadFileBytes(existing), "kept");
}

TEST_F(CsvExporterTest, APeriodCancelledInsideASliceStopsBeforeTheNextRow) {
    for (int i = 0; i < 10; ++i) AddMessage(300 + i, 10, 1, kJuly1 + 60 * i, L"'m'");
    InlineRunner runner;
    int asked = 0;
    // Once before the slice, then before each row: the fourth row is not written.
    runner.cancelled = [&] { return ++asked > 4; };
    ASSERT_EQ(m_exporter.ExportPeriod(LocalDate(2024, 7, 1), LocalDate(2024, 7, 2), {10}, ExportPeriodKind::Day,
                                      Choose(L"stopped.csv"), {}, runner.Runner()),
              0);
    EXPECT_EQ(runner.outcome, ExportOutcome::Cancelled);
    // Ten rows are counted, so the three written rows give 10, 20 and 30. The cancelled job then
    // deletes the file.
    EXPECT_EQ(runner.progress, (std::vector<int>{10, 20, 30}));
    EXPECT_FALSE(FileExists(m_dir.File(L"stopped.csv")));
}

TEST_F(CsvExporterTest, OnlyTheJobDecidesWhetherTheFileStays) {
    const std::vector<CsvMessage> rows = {{std::nullopt, L"s", L"t"}};
    // The job finished, then the user closed the progress dialog with its
    // close box (Cancel): the file is the user's now.
    ASSERT_EQ(m_exporter.ExportMessages(rows, Choose(L"done.csv"), {},
                                        [](const ExportJob& job) -> INT_PTR {
                                            // The job finishes and the runner then answers
                                            // IDCANCEL. The file stays because the job's outcome
                                            // decides, not the dialog's answer.
                                            job([] { return false; }, [](int) {});
                                            return IDCANCEL;
                                        }),
              0);
    EXPECT_EQ(ReadFileBytes(m_dir.File(L"done.csv")), std::string(kBom) + ",\"s\"\r\n,\"t\"\r\n");

    // Cancelled, whatever the dialog answers; or never run at all.
    ASSERT_EQ(m_exporter.ExportMessages(rows, Choose(L"cancelled.csv"), {},
                                        [](const ExportJob& job) -> INT_PTR {
                                            // The job is cancelled at the first check, yet the
                                            // runner answers IDOK; the file is still removed.
                                            job([] { return true; }, [](int) {});
                                            return IDOK;
                                        }),
              0);
    EXPECT_FALSE(FileExists(m_dir.File(L"cancelled.csv")));
    // A runner that never calls the job still makes the export return 0, but no file is left
    // behind.
    ASSERT_EQ(m_exporter.ExportMessages(rows, Choose(L"never.csv"), {}, [](const ExportJob&) -> INT_PTR { return -1; }),
              0);
    EXPECT_FALSE(FileExists(m_dir.File(L"never.csv")));
}

TEST_F(CsvExporterTest, AFailedQueryFailsTheJobAndRemovesTheFile) {
    // Without Users the export's queries fail before any row, so no progress is reported and the
    // outcome is Failed.
    m_history.Execute(L"drop table Users");
    InlineRunner runner;
    ASSERT_EQ(m_exporter.ExportPeriod(LocalDate(2024, 7, 1), LocalDate(2024, 7, 2), {}, ExportPeriodKind::Day,
                                      Choose(L"failed.csv"), {}, runner.Runner()),
              0);
    EXPECT_EQ(runner.outcome, ExportOutcome::Failed);
    EXPECT_TRUE(runner.progress.empty());
    EXPECT_FALSE(FileExists(m_dir.File(L"failed.csv")));
}

TEST_F(CsvExporterTest, ATimeThatCannotBePlacedExportsNothing) {
    InlineRunner runner;
    bool chose = false;
    std::tm farAway = LocalDate(2024, 7, 1);
    // tm_year counts from 1900, so this puts the start far beyond any time the exporter can place.
    // The export returns -1 before the chooser is ever called.
    farAway.tm_year = 200000;
    EXPECT_EQ(m_exporter.ExportPeriod(farAway, LocalDate(2024, 7, 2), {}, ExportPeriodKind::Year,
                                      [&](const std::wstring&) {
                                          chose = true;
                                          return std::optional<std::wstring>();
                                      },
                                      {}, runner.Runner()),
              -1);
    EXPECT_FALSE(chose);
}

// A version 66 messenger file need not list the account's own user among
// its contacts: the import keeps those messages, and the export names them
// after the account.
TEST_F(CsvExporterTest, OwnMessagesOfAFileWithoutTheOwnersContactRowCarryTheAccountsName) {
    const std::wstring mainDbPath = m_dir.File(L"main.db");
    {
        testsupport::MainDb messenger = testsupport::MainDb::Create(mainDbPath, testsupport::MainDbSchema::V66);
        messenger.AddAccount({.skypename = "kv.owner", .fullname = "Alex Owner"});
        messenger.AddContact({.id = 1, .skypename = "ann", .displayname = "Ann"});
        messenger.AddConversation({.id = 10, .identity = "ann", .displayname = "Ann"});
        messenger.AddMessage({.id = 1, .convoId = 10, .author = "ann", .timestamp = kJuly1 + 600, .bodyXml = "hi"});
        messenger.AddMessage(
            {.id = 2, .convoId = 10, .author = "kv.owner", .timestamp = kJuly1 + 660, .bodyXml = "hello Ann"});
    }
    // A zero result means the import succeeded; the export below reads what the import brought
    // into the history.
    ASSERT_EQ(ImportConversationsFromMainDb({mainDbPath, {10}}), 0);
    InlineRunner runner;

    ASSERT_EQ(m_exporter.ExportPeriod(LocalDate(2024, 7, 1), LocalDate(2024, 7, 2), {10}, ExportPeriodKind::Day,
                                      Choose(L"own.csv"), {}, runner.Runner()),
              0);

    // Ann's message carries the display name already in Users from SetUp, not the messenger's
    // "Ann". The owner's message carries the account's full name.
    EXPECT_EQ(ReadFileBytes(m_dir.File(L"own.csv")),
              std::string(kBom) +
                  "2024-07-01 00:10:00,\"Ann \"\"Annie\"\" Lee\"\r\n,\"hi\"\r\n"
                  "2024-07-01 00:11:00,\"Alex Owner\"\r\n,\"hello Ann\"\r\n");
}

}  // namespace
