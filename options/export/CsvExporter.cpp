#include "CsvExporter.h"

#include <algorithm>
#include <utility>

#include "BodyXmlToText.h"
#include "ColumnReaders.h"
#include "DateText.h"
#include "ExportFileName.h"
#include "LocalDates.h"
#include "PeriodQuery.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SystemErrorText.h"
#include "Utf8Conversion.h"

namespace {

// Rows a period slice aims at: the history lock is held only while a slice
// is read, never while the file is written.
constexpr std::int64_t kSliceRows = 2000;

// One slice of a period export: its rows become file text while they are
// read, straight from SQLite's buffers, and the text goes to the file once
// the history lock is let go.
struct PeriodSlice {
    PeriodSlice(const CsvSeparator& separator, const CancelTest& cancelled)
        : separator(separator), cancelled(cancelled) {}

    const CsvSeparator& separator;
    const CancelTest& cancelled;
    LocalDateTimeText dates;
    std::string text;        // kept across slices until a block is full
    std::int64_t rows = 0;   // rows of this slice in `text`
    bool stopped = false;    // cancelled: the rest of the slice is skipped
    bool unplaced = false;   // a time without a local time (SQLite fails there too)
};

int RowToCsvText(void* context, sqlite3_stmt* statement) {
    auto& slice = *static_cast<PeriodSlice*>(context);
    if (slice.stopped || slice.unplaced) return 0;
    if (slice.cancelled()) {
        slice.stopped = true;
        return 0;
    }
    std::string sqliteDate;
    std::string_view date;
    if (const std::optional<std::wstring_view> text = ColumnTextView(statement, 1)) {
        sqliteDate = Utf16ToUtf8(*text);
        date = sqliteDate;
    } else if (const std::optional<std::string_view> local = slice.dates.Text(ColumnInt64(statement, 0))) {
        date = *local;
    } else {
        slice.unplaced = true;
        return 0;
    }
    const std::wstring_view sender = ColumnTextView(statement, 2).value_or(std::wstring_view());
    const std::wstring_view body = ColumnTextView(statement, 3).value_or(std::wstring_view());
    if (IsPlainBodyText(body))
        AppendCsvMessage(slice.text, slice.separator, date, sender, body);
    else
        AppendCsvMessage(slice.text, slice.separator, date, sender, BodyXmlToText(body));
    ++slice.rows;
    return 0;
}

ExportOutcome CloseAs(CsvFile& file, ExportOutcome outcome) {
    if (!file.Close() && outcome == ExportOutcome::Finished) return ExportOutcome::Failed;
    return outcome;
}

// The next slice's length in seconds, aiming at kSliceRows rows from what
// the last one held; it at most doubles or quarters per step, so one dense
// moment does not make the slices after it tiny for long.
std::int64_t NextSliceSeconds(std::int64_t seconds, std::int64_t rows) {
    const std::int64_t aimed = rows == 0 ? seconds * 2 : seconds * kSliceRows / rows;
    return std::clamp<std::int64_t>(aimed, std::max<std::int64_t>(seconds / 4, 1), seconds * 2);
}

}  // namespace

CsvExporter::CsvExporter() : m_separator(ReadListSeparator()) {}

ExportOutcome CsvExporter::WriteLoadedMessages(const std::vector<CsvMessage>& rows, CsvFile& file,
                                               const CancelTest& cancelled, const ProgressReport& progress) const {
    ExportProgress percent(progress, static_cast<long long>(rows.size()));
    percent.Report(0);
    LocalDateTimeText dates;
    std::string record;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (cancelled()) return CloseAs(file, ExportOutcome::Cancelled);
        const CsvMessage& row = rows[i];
        record.clear();
        // FormatDateTime's text; made by it only where LocalDateTimeText
        // declines (no local time, or a year without four digits).
        std::string formatted;
        std::optional<std::string_view> date;
        if (row.time && !(date = dates.Text(*row.time))) formatted = Utf16ToUtf8(FormatDateTime(*row.time));
        AppendCsvMessage(record, m_separator, date.value_or(formatted), row.sender, row.text);
        if (!file.Write(record)) return CloseAs(file, ExportOutcome::Failed);
        percent.Step(static_cast<long long>(i + 1));
    }
    const ExportOutcome outcome = CloseAs(file, ExportOutcome::Finished);
    if (outcome == ExportOutcome::Finished) percent.Finish();
    return outcome;
}

ExportOutcome CsvExporter::WritePeriodMessages(std::int64_t start, std::int64_t end,
                                               const std::vector<int>& conversationIds, CsvFile& file,
                                               const CancelTest& cancelled, const ProgressReport& progress) const {
    std::int64_t count = 0;
    if (RunQueryReportingFailure(PeriodCountQuery(start, end, conversationIds), RowToInt64, &count) != 0)
        return CloseAs(file, ExportOutcome::Failed);
    ExportProgress percent(progress, count);
    // Slices of time, each starting where the last ended: messages of one
    // second never straddle two slices, so the order is the same as one
    // query's.
    std::int64_t seconds = std::max<std::int64_t>((end - start) / std::max<std::int64_t>(count / kSliceRows, 1), 1);
    std::int64_t done = 0;
    PeriodSlice slice(m_separator, cancelled);
    slice.text.reserve(CsvFile::kBlockSize + CsvFile::kBlockSize / 2);
    for (std::int64_t from = start; count > 0 && from < end;) {
        if (cancelled()) return CloseAs(file, ExportOutcome::Cancelled);
        const std::int64_t to = end - from > seconds ? from + seconds : end;
        slice.rows = 0;
        if (RunQueryReportingFailure(PeriodRowsQuery(from, to, conversationIds), RowToCsvText, &slice) != 0 ||
            slice.unplaced)
            return CloseAs(file, ExportOutcome::Failed);
        // Each row written counts, as if reported while it was written.
        for (std::int64_t row = 0; row < slice.rows; ++row) percent.Step(++done);
        if (slice.stopped) return CloseAs(file, ExportOutcome::Cancelled);
        if (slice.text.size() >= CsvFile::kBlockSize) {
            if (!file.Write(slice.text)) return CloseAs(file, ExportOutcome::Failed);
            slice.text.clear();
        }
        seconds = std::min(NextSliceSeconds(seconds, slice.rows), end - start);
        from = to;
    }
    if (!file.Write(slice.text)) return CloseAs(file, ExportOutcome::Failed);
    const ExportOutcome outcome = CloseAs(file, ExportOutcome::Finished);
    if (outcome == ExportOutcome::Finished) percent.Finish();
    return outcome;
}

std::wstring CsvCreateFailureText(const std::wstring& path, DWORD error) {
    return L"The export file could not be created:\n\n" + path + L"\n\n" + ErrorText(error);
}

int CsvExporter::RunIntoFile(
    const std::wstring& defaultName, const FileChooser& choose, const ReplaceAsker& askReplace, const JobRunner& run,
    const FailureReporter& reportFailure,
    const std::function<ExportOutcome(CsvFile&, const CancelTest&, const ProgressReport&)>& write) const {
    const std::optional<std::wstring> chosen = choose(defaultName);
    if (!chosen) return -1;
    const std::wstring path = WithCsvExtension(*chosen);
    DWORD error = ERROR_SUCCESS;
    std::optional<CsvFile> file = CsvFile::Create(path, askReplace, &error);
    if (!file) {
        // A file kept at the user's word is a choice; anything else is a
        // failure the user must hear of, or it looks like a Cancel.
        if (error != ERROR_SUCCESS && reportFailure) reportFailure(CsvCreateFailureText(path, error));
        return -1;
    }
    // Unfinished unless the job says otherwise: a runner that never ran it
    // leaves no file either. How the dialog was closed does not matter: a
    // finished export closed with Cancel or the close box is kept.
    ExportOutcome outcome = ExportOutcome::Cancelled;
    run([&](const CancelTest& cancelled, const ProgressReport& progress) {
        outcome = write(*file, cancelled, progress);
        return outcome;
    });
    if (outcome == ExportOutcome::Finished)
        file->Close();
    else
        file->Discard();
    return 0;
}

int CsvExporter::ExportMessages(std::vector<CsvMessage> rows, const FileChooser& choose,
                                const ReplaceAsker& askReplace, const JobRunner& run,
                                const FailureReporter& reportFailure) const {
    return RunIntoFile(L"", choose, askReplace, run, reportFailure,
                       [&](CsvFile& file, const CancelTest& cancelled, const ProgressReport& progress) {
                           return WriteLoadedMessages(rows, file, cancelled, progress);
                       });
}

int CsvExporter::ExportPeriod(std::tm start, std::tm end, const std::vector<int>& conversationIds,
                              ExportPeriodKind kind, const FileChooser& choose, const ReplaceAsker& askReplace,
                              const JobRunner& run, const FailureReporter& reportFailure) const {
    const std::wstring defaultName = MakeExportFileName(start, conversationIds, kind);
    if (start.tm_mday == 0) start.tm_mday = 1;
    if (end.tm_mday == 0) end.tm_mday = 1;
    const std::int64_t from = LocalTimeOf(start);
    const std::int64_t to = LocalTimeOf(end);
    if (from == -1 || to == -1) return -1;
    return RunIntoFile(defaultName, choose, askReplace, run, reportFailure,
                       [&](CsvFile& file, const CancelTest& cancelled, const ProgressReport& progress) {
                           return WritePeriodMessages(from, to, conversationIds, file, cancelled, progress);
                       });
}
