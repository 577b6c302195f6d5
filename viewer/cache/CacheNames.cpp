/*
 * Each of the four name lookups forwards to the matching method of the referenced SkypeInfo and
 * returns its text unchanged.
 */
#include "CacheNames.h"

#include "SkypeInfo.h"

std::wstring SkypeInfoNames::OwnName() const { return info_.GetOwnName(); }
std::wstring SkypeInfoNames::OwnIdText() const { return info_.GetOwnIdText(); }
std::wstring SkypeInfoNames::ConversationName(int conversationId) const {
    return info_.GetConversationName(conversationId);
}
std::wstring SkypeInfoNames::DisplayName(const std::wstring& name) { return info_.GetDisplayName(name); }
