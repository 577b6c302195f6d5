#pragma once
#include <array>
#include <string>
#include <vector>

// The schema version the upgrade steps lead to.
inline constexpr unsigned kHistorySchemaVersion = 18;

// Step i takes the history database from version i to i + 1; its statements
// run one after the other.
using UpgradeStep = std::vector<std::wstring>;
extern const std::array<UpgradeStep, kHistorySchemaVersion> DbUpgradeStatements;

// Runs the upgrade steps the open history database is missing, showing the
// picture folder + "splash.png" meanwhile.
void UpgradeHistoryDb(const std::wstring& folder);

// Indexes that paging by message id, the calendar and the recent
// conversations read through. They are not part of a schema version, so
// every version of the program still opens the file: each open makes any
// that is missing, behind the splash picture while a large history builds
// them.
extern const std::array<std::wstring, 2> MessageIndexStatements;
void EnsureMessageIndexes(const std::wstring& folder);
