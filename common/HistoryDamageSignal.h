#pragma once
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
constexpr WriteFailure kWriteFailures[] = {WriteFailure::DiskFull, WriteFailure::ReadOnly, WriteFailure::NoJournal,
                                           WriteFailure::WriteError};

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
