#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "UniqueHandle.h"

// How the server's mirror tells the plug-in's store in the same process
// what it found in the history database: damaged (the store sets it aside),
// not writable (the store tells the user why), or writable again. Each is an auto-reset
// event of this process's own (its name holds the process id, so no other
// process shares it).
namespace history_damage_signal {

std::wstring Name();
// The event, made when missing; the plug-in keeps it open and waits on it.
UniqueHandle Open();
// Sets the event: false when nobody in the process has it open (it is lost).
bool Raise();

// Why the mirror could not write into the history database.
enum class WriteFailure { DiskFull, ReadOnly, NoJournal, WriteError };

// Each failure once: the end of its event's name, and the reason as the user
// reads it after "cannot be written: ".
struct WriteFailureRow {
    WriteFailure failure;
    const wchar_t* eventName;
    const wchar_t* reason;
};
inline constexpr WriteFailureRow kWriteFailureTable[] = {
    {WriteFailure::DiskFull, L"DiskFull", L"there is no space left on the disk"},
    {WriteFailure::ReadOnly, L"ReadOnly", L"the file is read-only"},
    {WriteFailure::NoJournal, L"NoJournal", L"its journal file cannot be made beside it"},
    {WriteFailure::WriteError, L"WriteError", L"the disk reported an error while it was written"},
};

// The reason, read as the table's are, when another program holds the file
// locked: waited for, never signalled as a failure of its own.
inline constexpr wchar_t kInUseReason[] = L"it is in use by another program";

// Every failure, in the table's order.
inline constexpr auto kWriteFailures = [] {
    std::array<WriteFailure, std::size(kWriteFailureTable)> failures{};
    for (std::size_t i = 0; i < failures.size(); ++i) failures[i] = kWriteFailureTable[i].failure;
    return failures;
}();

// One event per reason, used like the damage event.
std::wstring Name(WriteFailure failure);
UniqueHandle Open(WriteFailure failure);
bool Raise(WriteFailure failure);

// After a failure was told, a copy went through again: the plug-in closes
// the boxes that said the history cannot be written.
std::wstring WrittenAgainName();
UniqueHandle OpenWrittenAgain();
bool RaiseWrittenAgain();

// The reason as the user reads it after "cannot be written: ".
std::wstring ReasonText(WriteFailure failure);

}  // namespace history_damage_signal
