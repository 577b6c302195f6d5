/*
 * Builds the names of this process's history events for damage, for each write failure and for a
 * write that went through again. It opens or sets them through process_events, and it maps each
 * failure to its event name and reason through the shared table.
 */
#include "HistoryDamageSignal.h"

#include "ProcessEvents.h"

namespace history_damage_signal {

using process_events::OpenProcessEvent;
using process_events::RaiseProcessEvent;

namespace {

// The failure's row; a value outside the table reads as the last row, a
// disk error.
const WriteFailureRow& RowOf(WriteFailure failure) {
    for (const WriteFailureRow& row : kWriteFailureTable)
        if (row.failure == failure) return row;
    return kWriteFailureTable[std::size(kWriteFailureTable) - 1];
}

}  // namespace

std::wstring Name() { return process_events::HistoryEventName(L"Damaged"); }

UniqueHandle Open() { return OpenProcessEvent(Name()); }

bool Raise() { return RaiseProcessEvent(Name()); }

// Each failure has an event of its own, named after its row's eventName and apart from the plain
// damage event.
std::wstring Name(WriteFailure failure) { return process_events::HistoryEventName(RowOf(failure).eventName); }

UniqueHandle Open(WriteFailure failure) { return OpenProcessEvent(Name(failure)); }

bool Raise(WriteFailure failure) { return RaiseProcessEvent(Name(failure)); }

std::wstring WrittenAgainName() { return process_events::HistoryEventName(L"WrittenAgain"); }

UniqueHandle OpenWrittenAgain() { return OpenProcessEvent(WrittenAgainName()); }

bool RaiseWrittenAgain() { return RaiseProcessEvent(WrittenAgainName()); }

std::wstring ReasonText(WriteFailure failure) { return RowOf(failure).reason; }

}  // namespace history_damage_signal
