#pragma once
#include <string>

#include "IIniFile.h"
#include "RowCallbacks.h"

class SkypeInfo;

// Reads, queries and changes the per-conversation history permission that
// the name cache holds. Owns nothing.
class AllowHistoryFlags {
public:
    explicit AllowHistoryFlags(SkypeInfo& info) : m_info(info) {}

    // Takes each cached conversation's flag from section "AllowHistory" of
    // the settings file (HistoryApplicationSettings.ini, which the caller
    // opens), keeping the cached flag where the file has no key: nothing
    // writes that section, so any other default would overturn the stored
    // permissions at every start.
    void Load(IIniFile& settings);

    // Adds (identity, cached flag) to `changes` for every cached identity
    // whose flag differs from the reference's; an identity the reference
    // lacks (its names were read meanwhile) counts as allowed there, the
    // flag every new name starts with.
    void CollectChanges(const AllowMap& reference, AllowMap& changes) const;

    // The cached flag; true for an identity without one.
    bool IsAllowed(const std::wstring& identity) const;

    // Changes the cached flag (when the identity has one) and saves it at once.
    void SetAllowed(const std::wstring& identity, bool allowed);

private:
    SkypeInfo& m_info;
};
