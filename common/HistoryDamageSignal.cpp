#include "HistoryDamageSignal.h"

#include "ProcessEvents.h"

namespace history_damage_signal {

using process_events::OpenProcessEvent;
using process_events::RaiseProcessEvent;

std::wstring Name() { return process_events::HistoryEventName(L"Damaged"); }

UniqueHandle Open() { return OpenProcessEvent(Name()); }

bool Raise() { return RaiseProcessEvent(Name()); }

std::wstring Name(WriteFailure failure) {
    switch (failure) {
        case WriteFailure::DiskFull: return process_events::HistoryEventName(L"DiskFull");
        case WriteFailure::ReadOnly: return process_events::HistoryEventName(L"ReadOnly");
        case WriteFailure::NoJournal: return process_events::HistoryEventName(L"NoJournal");
        case WriteFailure::WriteError: break;
    }
    return process_events::HistoryEventName(L"WriteError");
}

UniqueHandle Open(WriteFailure failure) { return OpenProcessEvent(Name(failure)); }

bool Raise(WriteFailure failure) { return RaiseProcessEvent(Name(failure)); }

std::wstring WrittenAgainName() { return process_events::HistoryEventName(L"WrittenAgain"); }

UniqueHandle OpenWrittenAgain() { return OpenProcessEvent(WrittenAgainName()); }

bool RaiseWrittenAgain() { return RaiseProcessEvent(WrittenAgainName()); }

std::wstring ReasonText(WriteFailure failure) {
    switch (failure) {
        case WriteFailure::DiskFull: return L"there is no space left on the disk";
        case WriteFailure::ReadOnly: return L"the file is read-only";
        case WriteFailure::NoJournal: return L"its journal file cannot be made beside it";
        case WriteFailure::WriteError: break;
    }
    return L"the disk reported an error while it was written";
}

}  // namespace history_damage_signal
