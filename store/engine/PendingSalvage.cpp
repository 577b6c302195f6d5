#include "PendingSalvage.h"

#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SalvageGuards.h"
#include "SqlText.h"

namespace {

constexpr wchar_t kMake[] = L"create table if not exists pending_salvage (kept_file text primary key)";
// Looked for first, so a history without the table prints no query error.
constexpr wchar_t kPresent[] =
    L"select count(*) from sqlite_master where type = 'table' and name = 'pending_salvage'";

std::wstring MakeGuards() {
    return std::wstring(L"create table if not exists ") + salvage_guards::kTableW + L" (kept_file text primary key)";
}

std::wstring NoteGuards(const std::wstring& kept) {
    return std::wstring(L"insert or ignore into ") + salvage_guards::kTableW + L" (kept_file) values (" +
           QuoteSqlText(kept) + L")";
}

std::wstring DropGuards(const std::wstring& kept) {
    return std::wstring(L"delete from ") + salvage_guards::kTableW + L" where kept_file = " + QuoteSqlText(kept);
}

std::wstring DropNote(const std::wstring& kept) {
    return L"delete from pending_salvage where kept_file = " + QuoteSqlText(kept);
}

// Each statement of the notes, in order.
std::vector<std::wstring> Notes(const std::wstring& kept) {
    return {kMake, L"insert or ignore into pending_salvage (kept_file) values (" + QuoteSqlText(kept) + L")",
            MakeGuards(), NoteGuards(kept)};
}

}  // namespace

bool NotePendingSalvage(const std::wstring& kept) {
    // The tables and the notes in one commit: each commit waits for the disk,
    // and the note is written on the thread that met the damage.
    if (RunQueryReportingFailure(L"begin immediate", nullptr, nullptr) != 0) return false;
    bool noted = true;
    for (const std::wstring& statement : Notes(kept))
        noted = noted && RunQueryReportingFailure(statement, nullptr, nullptr) == 0;
    noted = noted && RunQueryReportingFailure(L"commit", nullptr, nullptr) == 0;
    if (!noted) RunQuery(L"rollback", nullptr, nullptr);
    return noted;
}

std::vector<std::wstring> PendingSalvages() {
    int present = 0;
    RunQuery(kPresent, RowToInt, &present);
    TextList kept;
    if (present > 0) RunQuery(L"select kept_file from pending_salvage order by rowid", RowToTextList, &kept);
    return kept;
}

std::wstring PendingSalvageNotes(const std::wstring& kept) {
    std::wstring text;
    for (const std::wstring& statement : Notes(kept)) text += statement + L";";
    return text;
}

std::wstring SalvageGuardsRelease(const std::wstring& kept) {
    // A note from before the guards has no table of them.
    return MakeGuards() + L"; " + DropGuards(kept);
}

std::wstring PendingSalvageRemoval(const std::wstring& kept) {
    return DropNote(kept) + L"; " + SalvageGuardsRelease(kept);
}

void DropPendingSalvage(const std::wstring& kept) {
    // RunQuery runs the first statement of a text only.
    for (const std::wstring& statement : {DropNote(kept), MakeGuards(), DropGuards(kept)})
        RunQuery(statement, nullptr, nullptr);
}
