#pragma once
#include <map>
#include <vector>

#include "Records.h"

struct sqlite3_stmt;

// Days since the newest message -> conversations (identity, display name or
// the identity, skype_id, newest time), newest first within a day.
using RecentConversationMap = std::map<int, std::vector<NameRecord>>;

// Row (skype_id, identity, display name, newest time) into a
// RecentConversationMap, by whole local days since the time (DaysSince);
// rows more than 365 days back are dropped.
int RowToRecentMap(void* context, sqlite3_stmt* statement);

// Conversations whose newest message (deleted ones included) lies on a local
// day at most 365 days before today's, by whole local days since it (see
// RowToRecentMap); `out` is cleared first. "Today" comes from the clock seam.
void SelectRecentConversations(RecentConversationMap& out);
