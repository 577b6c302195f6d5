#include "PendingSalvage.h"

#include "DbCriticalSection.h"
#include "HistorySalvage.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SalvageConnection.h"
#include "SalvageGuards.h"
#include "SqlText.h"
#include "Utf8Conversion.h"

namespace {

using salvage_guards::kNotesTableW;
using salvage_guards::kTableW;

std::wstring Table(const wchar_t* name) { return std::wstring(L"[") + name + L"]"; }

std::wstring MakeTable(const wchar_t* name) {
    return L"create table if not exists " + Table(name) + L" (kept_file text primary key)";
}

// Looked for first, so a history without the table prints no query error.
std::wstring Present(const wchar_t* name) {
    return std::wstring(L"select count(*) from sqlite_master where type = 'table' and name = '") + name + L"'";
}

std::wstring Insert(const wchar_t* name, const std::wstring& kept) {
    return L"insert or ignore into " + Table(name) + L" (kept_file) values (" + QuoteSqlText(kept) + L")";
}

std::wstring Delete(const wchar_t* name, const std::wstring& kept) {
    return L"delete from " + Table(name) + L" where kept_file = " + QuoteSqlText(kept);
}

// Each statement of the notes of `kept`, in order.
std::vector<std::wstring> Notes(const std::wstring& kept) {
    return {MakeTable(kNotesTableW), MakeTable(kTableW), Insert(kNotesTableW, kept), Insert(kTableW, kept)};
}

// The guard first: should the two ever part, a note without its guard only
// has the take-over run once more, while a guard without its note would
// hold the mirror (were it not for DropGuardsWithoutNotes).
std::vector<std::wstring> Removal(const std::wstring& kept) {
    // A note from before the guards has no table of them.
    return {MakeTable(kTableW), Delete(kTableW, kept), Delete(kNotesTableW, kept)};
}

bool TablePresent(const wchar_t* name) {
    int present = 0;
    RunQuery(Present(name), RowToInt, &present);
    return present > 0;
}

// Runs the statements in one transaction on the store's connection. The
// lock is held throughout, so no other thread's statement lands inside it
// (and is then rolled back with it, or fails on its own begin).
bool RunTogether(const std::vector<std::wstring>& statements) {
    DbLock lock;
    if (RunQueryReportingFailure(L"begin immediate", nullptr, nullptr) != 0) return false;
    bool done = true;
    for (const std::wstring& statement : statements)
        done = done && RunQueryReportingFailure(statement, nullptr, nullptr) == 0;
    done = done && RunQueryReportingFailure(L"commit", nullptr, nullptr) == 0;
    if (!done) RunQuery(L"rollback", nullptr, nullptr);
    return done;
}

std::wstring Joined(const std::vector<std::wstring>& statements) {
    std::wstring text;
    for (const std::wstring& statement : statements) text += statement + L";";
    return text;
}

}  // namespace

bool NotePendingSalvages(const std::vector<std::wstring>& kept) {
    // The tables and the notes in one commit: each commit waits for the disk,
    // and the note is written on the thread that met the damage.
    std::vector<std::wstring> statements;
    for (const std::wstring& each : kept)
        for (std::wstring& statement : Notes(each)) statements.push_back(std::move(statement));
    return RunTogether(statements);
}

std::vector<std::wstring> PendingSalvages() {
    TextList kept;
    if (TablePresent(kNotesTableW))
        RunQuery(L"select kept_file from " + Table(kNotesTableW) + L" order by rowid", RowToTextList, &kept);
    return kept;
}

bool IsSalvagePending(const std::wstring& kept) {
    int noted = 0;
    if (TablePresent(kNotesTableW))
        RunQuery(L"select count(*) from " + Table(kNotesTableW) + L" where kept_file = " + QuoteSqlText(kept), RowToInt,
                 &noted);
    return noted > 0;
}

std::vector<std::wstring> PendingSalvagesIn(const SqliteFunctions& sqlite, const std::wstring& path) {
    const SalvageConnection db(sqlite, ImmutableFileUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    std::vector<std::string> present, kept;
    if (!db || db.Run(Present(kNotesTableW), &present) != SQLITE_OK || present.empty() || present[0] == "0") return {};
    // What reads of them before a damaged page is still worth taking over.
    db.Run(L"select kept_file from " + Table(kNotesTableW) + L" order by rowid", &kept);
    std::vector<std::wstring> noted;
    for (const std::string& each : kept) noted.push_back(Utf8ToUtf16(each));
    return noted;
}

std::wstring PendingSalvageNotes(const std::wstring& kept) { return Joined(Notes(kept)); }

std::wstring SalvageGuardsRelease(const std::wstring& kept) {
    return MakeTable(kTableW) + L"; " + Delete(kTableW, kept);
}

std::wstring PendingSalvageRemoval(const std::wstring& kept) { return Joined(Removal(kept)); }

bool DropPendingSalvage(const std::wstring& kept) { return RunTogether(Removal(kept)); }

void DropGuardsWithoutNotes() {
    if (!TablePresent(kTableW)) return;
    std::wstring drop = L"delete from " + Table(kTableW);
    if (TablePresent(kNotesTableW))
        drop += L" where kept_file not in (select kept_file from " + Table(kNotesTableW) + L")";
    RunQuery(drop, nullptr, nullptr);
}
