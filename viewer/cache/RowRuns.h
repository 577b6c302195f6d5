#pragma once
#include <cstdint>

class DG_ROW;

// A run is one conversation's messages on one local calendar day; the list
// shows a day's header (a start row's band) above the first row of each run
// in the list as merged, whatever page the rows came from.

// Whether a message of the conversation at `time` belongs to the row's run.
bool SameRun(const DG_ROW& row, int conversationId, std::int64_t time);
// Whether two rows belong to one run.
bool SameRun(const DG_ROW& a, const DG_ROW& b);
