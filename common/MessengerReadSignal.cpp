#include "MessengerReadSignal.h"

#include "ProcessEvents.h"

namespace messenger_read_signal {

namespace {

// The part's row; a value outside the table reads as the messages.
const PartRow& RowOf(Part part) {
    for (const PartRow& row : kPartTable)
        if (row.part == part) return row;
    return kPartTable[0];
}

}  // namespace

std::wstring Name(Part part) { return process_events::HistoryEventName(RowOf(part).eventName); }

UniqueHandle Open(Part part) { return process_events::OpenProcessEvent(Name(part)); }

bool Raise(Part part) { return process_events::RaiseProcessEvent(Name(part)); }

std::wstring WhatText(Part part) { return RowOf(part).what; }

}  // namespace messenger_read_signal
