/*
 * Builds the callbacks the history window calls into the rest of the plug-in: the Options dialog,
 * the import dialog, and CSV export of grid rows or of a calendar period. The Options and import
 * callbacks capture `names` by reference, so that object must outlive every copy of the returned
 * services. The export callbacks hold a copy of `dialogs` and, on each call, make the chooser,
 * replace question, runner and failure reporter for the calling owner window. They pass these to a
 * fresh CsvExporter.
 */
#include "ViewerServices.h"

#include "DateFormatter.h"
#include "ExportDialog.h"
#include "ImportDialog.h"
#include "OptionsCommand.h"
#include "SkypeInfo.h"

// The braces fill ExportDialogs in member order, so the functions must stay in the order chooser,
// replace asker, runner, failure reporter.
ExportDialogs StandardExportDialogs() {
    return {ExportFileChooser, ExportReplaceAsker, ExportDialogRunner, ExportFailureReporter};
}

HistoryWindowServices MakeViewerServices(SkypeInfo& names, ExportDialogs dialogs) {
    HistoryWindowServices services;
    // Only a dialog result of 1 hands back the changed map; any other result gives std::nullopt,
    // so the window applies no change.
    services.runOptions = [&names](HWND owner, ColorAttributes& styles) -> std::optional<std::map<std::wstring, bool>> {
        OptionsOutcome outcome = ShowOptionsDialog(owner, styles, names);
        if (outcome.result != 1) return std::nullopt;
        return std::move(outcome.changed);
    };
    services.runImport = [&names](HWND owner) {
        // The account is asked for on each run, not when the services are made.
        winlib::ComPtr<ISkype> account = names.Account();
        ImportDialog(account.Get()).Run(owner);
    };
    services.exportRows = [dialogs](HWND owner, std::vector<CsvMessage> rows) {
        CsvExporter().ExportMessages(std::move(rows), dialogs.chooser(owner), dialogs.replaceAsker(owner),
                                     dialogs.runner(owner), dialogs.failureReporter(owner));
    };
    services.exportPeriod = [dialogs](HWND owner, std::int64_t start, std::int64_t end,
                                      const std::vector<int>& conversationIds, int kind) {
        // Kinds outside Year through Day, such as -1 or 3 in the tests, return before any dialog
        // is shown.
        if (kind < static_cast<int>(ExportPeriodKind::Year) || kind > static_cast<int>(ExportPeriodKind::Day)) return;
        // The exporter works in local calendar fields, as the calendar shows them.
        std::tm from{};
        std::tm to{};
        // If either end cannot be turned into local time, nothing is exported and no dialog
        // appears.
        if (!ToLocalTime(start, from) || !ToLocalTime(end, to)) return;
        CsvExporter().ExportPeriod(from, to, conversationIds, static_cast<ExportPeriodKind>(kind),
                                   dialogs.chooser(owner), dialogs.replaceAsker(owner), dialogs.runner(owner),
                                   dialogs.failureReporter(owner));
    };
    return services;
}
