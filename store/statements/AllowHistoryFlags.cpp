/*
 * Keeps the per-conversation history permission in SkypeInfo's name cache in step with the
 * settings file and the history database, and treats an identity with no cached flag as allowed.
 */
#include "AllowHistoryFlags.h"

#include "SettingsKeys.h"
#include "SettingsValues.h"
#include "SkypeInfo.h"

void AllowHistoryFlags::Load(IIniFile& settings) {
    for (const auto& identity : m_info.GetConversationIdentities()) {
        const std::optional<bool> cached = m_info.AllowFlag(identity);
        if (!cached) continue;  // only cached flags are replaced
        const std::wstring text =
            settings.GetString(settings::AllowHistory::Section, identity, settings::FormatFlag(*cached));
        m_info.ReplaceAllowFlag(identity, settings::ParseFlag(text));
    }
}

void AllowHistoryFlags::CollectChanges(const AllowMap& reference, AllowMap& changes) const {
    for (const auto& [identity, cached] : m_info.AllowFlags()) {
        const auto before = reference.find(identity);
        // An identity the reference lacks counts as true there, so a cached true for it adds
        // nothing to changes.
        const bool flag = before == reference.end() ? true : before->second;
        if (cached != flag) changes.emplace(identity, cached);
    }
}

bool AllowHistoryFlags::IsAllowed(const std::wstring& identity) const {
    return m_info.AllowFlag(identity).value_or(true);
}

int AllowHistoryFlags::SetAllowed(const std::wstring& identity, bool allowed) {
    // The database write comes before the cache update, so the cache never holds a choice that was
    // not saved.
    const int code = m_info.SaveAllowHistory(AllowMap{{identity, allowed}}, false);
    if (code == 0) m_info.SetAllowFlag(identity, allowed);
    return code;
}
