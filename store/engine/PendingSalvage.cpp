#include "PendingSalvage.h"

#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SqlText.h"

namespace {

constexpr wchar_t kMake[] = L"create table if not exists pending_salvage (kept_file text primary key)";
// Looked for first, so a history without the table prints no query error.
constexpr wchar_t kPresent[] =
    L"select count(*) from sqlite_master where type = 'table' and name = 'pending_salvage'";

}  // namespace

bool NotePendingSalvage(const std::wstring& kept) {
    // The table and the note in one commit: each commit waits for the disk,
    // and the note is written on the thread that met the damage.
    if (RunQueryReportingFailure(L"begin immediate", nullptr, nullptr) != 0) return false;
    const bool noted = RunQueryReportingFailure(kMake, nullptr, nullptr) == 0 &&
                       RunQueryReportingFailure(L"insert or ignore into pending_salvage (kept_file) values (" +
                                                    QuoteSqlText(kept) + L")",
                                                nullptr, nullptr) == 0 &&
                       RunQueryReportingFailure(L"commit", nullptr, nullptr) == 0;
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

std::wstring PendingSalvageRemoval(const std::wstring& kept) {
    return L"delete from pending_salvage where kept_file = " + QuoteSqlText(kept);
}

void DropPendingSalvage(const std::wstring& kept) { RunQuery(PendingSalvageRemoval(kept), nullptr, nullptr); }
