/*
 * Makes a history database in a fresh temporary folder and keeps it open in the store while an
 * OpenedHistory lives; the destructor closes the store's history. Its query helpers reach the same
 * file by path through the testsupport functions. Two free functions point the C runtime at the
 * Windows time zone and check whether that zone is Central European time with summer time.
 */
#include "StoreTestSupport.h"

#include <windows.h>

#include <cstdlib>
#include <ctime>

#include "EngineTestSupport.h"
#include "HistoryConnection.h"
#include "PopulatedHistory.h"

namespace statementstest {

// m_path is built from m_dir, which works only because m_dir is declared before m_path in the
// class and is therefore constructed first.
OpenedHistory::OpenedHistory(Content content) : m_path(m_dir.File(L"tovralin.db")) {
    if (content == Content::Populated)
        CreatePopulatedHistory(m_path);
    else
        testsupport::CreateHistoryDb(m_path, 18);
    // The store is opened only after the file exists, whichever content was chosen.
    OpenHistoryDb(m_path, enginetest::BinFolder());
}

OpenedHistory::~OpenedHistory() { CloseHistoryDb(); }

void OpenedHistory::Execute(const std::wstring& sql) const { testsupport::ExecuteHistorySql(m_path, sql); }

std::wstring OpenedHistory::Value(const std::wstring& sql) const { return testsupport::QueryHistoryValue(m_path, sql); }

testsupport::HistoryRows OpenedHistory::Rows(const std::wstring& sql) const {
    return testsupport::QueryHistoryDb(m_path, sql);
}

void UseWindowsTimeZone() {
    // An empty value removes TZ from the process environment, so _tzset falls back to the zone
    // Windows reports.
    _putenv("TZ=");
    _tzset();
}

bool IsBerlinTimeZone() {
    TIME_ZONE_INFORMATION zone{};
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return false;
    // Bias is in minutes, with UTC equal to local time plus Bias, so -60 means UTC+1; a
    // DaylightBias of -60 adds an hour in summer, and the changes fall in March and October.
    return zone.Bias == -60 && zone.DaylightBias == -60 && zone.DaylightDate.wMonth == 3 &&
           zone.StandardDate.wMonth == 10;
}

}  // namespace statementstest
