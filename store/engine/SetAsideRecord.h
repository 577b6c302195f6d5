#pragma once
#include <string>
#include <vector>

// Where a set-aside of a damaged history writes down, before it moves the
// file, the name it keeps it under: a small file beside the kept one
// ("tovralin.damaged.db-takeover"), written through to the disk, removed
// once the fresh history notes the take-over (PendingSalvage.h) or the
// take-over has gone in. A process that ends between the move and that note
// leaves it behind, so the next open still finds the kept file to take over;
// a kept file without one (an older Kelvarin's) is never taken over again.
namespace set_aside_record {

// The record's path for the kept file at `kept`.
std::wstring PathFor(const std::wstring& kept);

// Writes the record of `kept` and waits until it is on the disk; false (with
// the trace saying why) when it could not be.
bool Write(const std::wstring& kept);

// Removes the record of `kept`, if there is one.
void Remove(const std::wstring& kept);

// The kept files recorded in the folder of `pattern`, whose record names
// match it with "-takeover" appended (wildcards as FindFirstFileW takes
// them).
std::vector<std::wstring> Recorded(const std::wstring& pattern);

}  // namespace set_aside_record
