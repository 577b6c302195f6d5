#include "HistoryDamageSignal.h"

#include <windows.h>

namespace history_damage_signal {

namespace {

std::wstring ProcessName(const wchar_t* what) {
    return std::wstring(L"Local\\KelvarinHistory") + what + L"-" + std::to_wstring(GetCurrentProcessId());
}

UniqueHandle OpenNamed(const std::wstring& name) {
    return UniqueHandle(CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
}

void RaiseNamed(const std::wstring& name) {
    UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    if (event) SetEvent(event.Get());
}

}  // namespace

std::wstring Name() { return ProcessName(L"Damaged"); }

UniqueHandle Open() { return OpenNamed(Name()); }

void Raise() { RaiseNamed(Name()); }

std::wstring Name(WriteFailure failure) {
    switch (failure) {
        case WriteFailure::DiskFull: return ProcessName(L"DiskFull");
        case WriteFailure::ReadOnly: return ProcessName(L"ReadOnly");
        case WriteFailure::NoJournal: return ProcessName(L"NoJournal");
        case WriteFailure::WriteError: break;
    }
    return ProcessName(L"WriteError");
}

UniqueHandle Open(WriteFailure failure) { return OpenNamed(Name(failure)); }

void Raise(WriteFailure failure) { RaiseNamed(Name(failure)); }

std::wstring WrittenAgainName() { return ProcessName(L"WrittenAgain"); }

UniqueHandle OpenWrittenAgain() { return OpenNamed(WrittenAgainName()); }

void RaiseWrittenAgain() { RaiseNamed(WrittenAgainName()); }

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
