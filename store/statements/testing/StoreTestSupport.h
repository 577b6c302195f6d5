#pragma once
#include <string>

#include "HistoryDb.h"
#include "TempDir.h"

// Helpers shared by the statement tests.
namespace statementstest {

// A history database in a fresh folder, open in the store for the object's
// life: the populated fixture, or only the schema (for tests that write the
// few rows that show their case).
class OpenedHistory {
public:
    enum class Content { Populated, SchemaOnly };
    explicit OpenedHistory(Content content = Content::Populated);
    ~OpenedHistory();
    OpenedHistory(const OpenedHistory&) = delete;
    OpenedHistory& operator=(const OpenedHistory&) = delete;

    const std::wstring& Path() const { return m_path; }
    // Through a connection of its own, apart from the store's.
    void Execute(const std::wstring& sql) const;
    std::wstring Value(const std::wstring& sql) const;
    testsupport::HistoryRows Rows(const std::wstring& sql) const;

private:
    testsupport::TempDir m_dir;
    std::wstring m_path;
};

// Puts the C runtime on the Windows time zone of the process: clears the TZ
// variable it would misread and reloads the zone.
void UseWindowsTimeZone();
// Whether that zone is Central European time with summer time, as the
// calendar tests need (ctest starts them with KELVARIN_WINE_TZ set).
bool IsBerlinTimeZone();

}  // namespace statementstest
