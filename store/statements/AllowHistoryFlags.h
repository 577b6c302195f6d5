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

    // The user's choice for a conversation: saved at once, then cached,
    // whether or not the identity had a flag (a stranger who wrote, a
    // contact whose row the history lacks). Returns 0 when saved; else the
    // code of the write that failed, and the cached flag stays as stored.
    int SetAllowed(const std::wstring& identity, bool allowed);

private:
    SkypeInfo& m_info;
};
