#pragma once
#include <array>
#include <string>
#include <vector>

#include "MessageIndexes.h"

// The schema version the upgrade steps lead to.
inline constexpr unsigned kHistorySchemaVersion = 18;

// Step i takes the history database from version i to i + 1; its statements
// run one after the other.
using UpgradeStep = std::vector<std::wstring>;
extern const std::array<UpgradeStep, kHistorySchemaVersion> DbUpgradeStatements;

// Runs the upgrade steps the open history database is missing, showing the
// picture folder + "splash.png" meanwhile.
void UpgradeHistoryDb(const std::wstring& folder);

// Makes the message indexes (MessageIndexes.h) on every open, behind the
// splash picture when one is missing and a large history builds it.
void EnsureMessageIndexes(const std::wstring& folder);

// Whether the open history's schema is at kHistorySchemaVersion (its
// upgrade went through).
bool HistorySchemaMade();

// Opens the history at `path` with the library of `folder`, then upgrades it
// and makes its indexes as above; true when it is open.
bool OpenUpgradedHistoryDb(const std::wstring& path, const std::wstring& folder);

// Upgrades the store's open history and makes its indexes as above, with no
// splash picture: for a history made anew in place of a damaged one, where
// the schema is a few statements on an empty file and the thread is often a
// window's, which must keep answering.
void MakeFreshHistorySchema(const std::wstring& folder);
