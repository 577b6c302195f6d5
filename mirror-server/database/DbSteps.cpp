#include "BusyPauses.h"
#include "DbConnection.h"
#include "DebugTrace.h"
#include "SqliteWriteFailure.h"
#include "Utf8SqlText.h"

namespace {

int Exec(sqlite3* db, const std::string& sql, sqlite3_callback callback = nullptr, void* data = nullptr,
         char** message = nullptr) {
    return sqlite3_exec(db, sql.c_str(), callback, data, message);
}

}  // namespace

int DbConnection::ExecuteAttachedSteps(const std::string& otherPath, const std::string& alias,
                                       const std::vector<Step>& steps, std::vector<int>& stepCodes,
                                       const StepFailureExplainer& explain) {
    stepCodes.assign(steps.size(), SQLITE_OK);
    if (!m_db) {
        DebugTrace("\nExecute ERROR not connected.\n");
        m_lastFailureBusy = false;
        return 1;
    }
    const std::string attach = "attach DATABASE " + QuoteSqlText(otherPath) + " as " + alias + ";";
    const std::string detach = "DETACH DATABASE " + alias + ";";
    BusyPauses pauses(m_busyWaitedMs);
    for (int attempt = 1;; ++attempt) {
        char* message = nullptr;
        int result = Exec(m_db, attach, nullptr, nullptr, &message);
        const bool attached = result == SQLITE_OK;
        std::size_t failedStep = 0;
        StepFailure failure = StepFailure::None;
        if (attached) {
            result = RunSteps(steps, stepCodes, failedStep, failure);
        } else {
            // The other file's trouble: busy or not, never this file's.
            m_lastFailureBusy = IsBusyCode(result);
            TakeError(message);
        }
        // Attached afresh for the next attempt: once SQLite met a damaged
        // page of the other file, it fails every later write of the
        // transaction.
        if (attached) RunCleanup(detach);
        if (result == SQLITE_OK) {
            m_lastError.clear();
            return result;
        }
        DebugTrace("Attempt %d: %s\n", attempt, m_lastError.c_str());
        if (failure == StepFailure::Damage && explain) {
            const std::string error = m_lastError;
            const StepVerdict verdict = explain(failedStep, result);
            m_lastError = error;
            if (verdict == StepVerdict::RunAgain) continue;
            if (verdict == StepVerdict::LeaveOut) failure = StepFailure::Alone;
        }
        // Run again at once without the step that failed alone: each such
        // attempt leaves out one more, so they come to an end.
        if (failure == StepFailure::Alone) {
            stepCodes[failedStep] = result;
            continue;
        }
        if (!PauseBeforeRetry(IsBusyCode(result), pauses)) {
            m_attachFailureSeen = m_attachFailureSeen || !attached;
            return result;
        }
    }
}

int DbConnection::RunSteps(const std::vector<Step>& steps, std::vector<int>& stepCodes, std::size_t& failedStep,
                           StepFailure& failure) {
    char* message = nullptr;
    int result = Exec(m_db, "begin;", nullptr, nullptr, &message);
    NoteResult(result);
    for (std::size_t i = 0; result == SQLITE_OK && i < steps.size(); ++i) {
        if (stepCodes[i] != SQLITE_OK) continue;  // left out in an earlier attempt
        result = Exec(m_db, steps[i].statements, steps[i].callback, steps[i].data, &message);
        if (result == SQLITE_OK) continue;
        const int extended = sqlite3_extended_errcode(m_db);
        failedStep = i;
        // Busy, not writable, or refused by the history's own rules: the
        // history's trouble, not a part of the other file that cannot be
        // read. Damage may be either file's: looked into outside the
        // transaction. Any other failure is the other file's.
        if (IsBusyCode(result) || WriteFailureOf(extended) || (result & 0xFF) == SQLITE_CONSTRAINT) {
            failure = StepFailure::Whole;
            NoteResult(result);
        } else {
            failure = IsDamagedFileCode(result) ? StepFailure::Damage : StepFailure::Alone;
        }
    }
    if (result == SQLITE_OK) {
        result = Exec(m_db, "commit;", nullptr, nullptr, &message);
        NoteResult(result);
    }
    if (result != SQLITE_OK) {
        TakeError(message);
        // Nothing of the attempt stays: the next one starts from the state
        // before it.
        if (!sqlite3_get_autocommit(m_db)) Exec(m_db, "rollback");
    }
    return result;
}
