/*
 * Keeps the process-wide recent-conversation groups behind one mutex and refreshes them from the
 * history store. Reload compares the store's newest message time with the stored one to skip an
 * unchanged store. It queries and groups outside the lock, then swaps the result in under the
 * lock. Clear resets both values, so the next unforced Reload reads the store again.
 */
#include "RecentMenuState.h"

#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "Trace.h"

namespace {

std::int64_t NewestMessageTime() {
    std::int64_t newest = 0;
    // newest starts at 0, and that is what comes back if the row callback never writes it.
    RunQuery(L"select max(skype_timestamp) from [Messages]", RowToInt64, &newest);
    return newest;
}

}  // namespace

RecentMenuState& RecentMenuState::Instance() {
    static RecentMenuState state;
    return state;
}

void RecentMenuState::Reload(bool force) {
    KV_TRACE_POINT("PopupMenuTemplate::OnDbLoaded");
    // The store is read without the lock, which guards only the groups.
    const std::int64_t newest = NewestMessageTime();
    // NewestSeen takes the lock itself, so it is called before the guard below, never under it.
    if (!force && newest == NewestSeen()) return;
    RecentConversationMap byDays;
    SelectRecentConversations(byDays);
    // An empty result keeps the old groups and the old time, so the next unforced Reload queries
    // again.
    if (byDays.empty()) return;
    RecentGroups groups = GroupRecentConversations(byDays);
    std::lock_guard<std::mutex> guard(m_lock);
    m_groups = std::move(groups);
    m_newestSeen = newest;
}

void RecentMenuState::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_groups.clear();
    m_newestSeen = 0;
}

RecentGroups RecentMenuState::Groups() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_groups;
}

std::int64_t RecentMenuState::NewestSeen() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_newestSeen;
}
