#pragma once
#include <windows.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CsvFile.h"
#include "CsvText.h"
#include "ExportJob.h"

// A grid row as the export reads it: a copy taken on the grid's thread
// before the worker starts, so the worker never touches the grid's rows.
struct CsvMessage {
    std::optional<std::int64_t> time;  // none: the row has no time
    std::wstring sender;               // the display name shown
    std::wstring text;                 // the plain text shown
};

// The level of the calendar item a period export starts from.
enum class ExportPeriodKind { Year = 0, Month = 1, Day = 2 };

// Asks for the file to write, offering a default name; none when the user
// gives up.
using FileChooser = std::function<std::optional<std::wstring>(const std::wstring& defaultName)>;
// Runs a job (behind the progress dialog, on a worker thread) and returns
// once it has ended or was never started, with how the dialog ended. Only
// the job's own outcome decides whether the file stays.
using JobRunner = std::function<INT_PTR(const ExportJob& job)>;
// Tells the user that the export could not go on (a message box).
using FailureReporter = std::function<void(const std::wstring& message)>;

// What the user is told when the chosen file cannot be made: the path and
// the system's reason.
std::wstring CsvCreateFailureText(const std::wstring& path, DWORD error);

// One CSV export, made on the caller's stack.
class CsvExporter {
public:
    // With the list separator of the user's locale.
    CsvExporter();
    explicit CsvExporter(CsvSeparator separator) : m_separator(std::move(separator)) {}

    const CsvSeparator& Separator() const { return m_separator; }

    // Exports a copy of the grid's rows in their order. 0 when the job ran,
    // -1 when no file was chosen or it could not be made (an existing file
    // the asker would not replace included). A file that could not be made
    // is reported through `reportFailure` (may be empty) with its reason.
    // The file stays only when the job finished.
    int ExportMessages(std::vector<CsvMessage> rows, const FileChooser& choose, const ReplaceAsker& askReplace,
                       const JobRunner& run, const FailureReporter& reportFailure = {}) const;
    // Exports every message of the conversations (none: all) from the local
    // time `start` up to `end`; a day of month 0 counts as 1. The default
    // name is MakeExportFileName's. Answers as ExportMessages, and -1 when a
    // time cannot be placed.
    int ExportPeriod(std::tm start, std::tm end, const std::vector<int>& conversationIds, ExportPeriodKind kind,
                     const FileChooser& choose, const ReplaceAsker& askReplace, const JobRunner& run,
                     const FailureReporter& reportFailure = {}) const;

    // The jobs. Each closes the file; a failed query or write fails it.
    ExportOutcome WriteLoadedMessages(const std::vector<CsvMessage>& rows, CsvFile& file, const CancelTest& cancelled,
                                      const ProgressReport& progress) const;
    ExportOutcome WritePeriodMessages(std::int64_t start, std::int64_t end, const std::vector<int>& conversationIds,
                                      CsvFile& file, const CancelTest& cancelled,
                                      const ProgressReport& progress) const;

private:
    int RunIntoFile(const std::wstring& defaultName, const FileChooser& choose, const ReplaceAsker& askReplace,
                    const JobRunner& run, const FailureReporter& reportFailure,
                    const std::function<ExportOutcome(CsvFile&, const CancelTest&, const ProgressReport&)>& write)
        const;

    CsvSeparator m_separator;
};
