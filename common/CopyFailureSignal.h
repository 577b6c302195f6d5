#pragma once
#include <cstddef>
#include <string>

#include "UniqueHandle.h"

// How the server's mirror tells the plug-in in the same process that a copy
// into the history database failed for a reason neither file's check
// explains: SQLite reported an error while writing, yet the quick check of
// the history and of the messenger's main.db both pass (an index of the
// history that no longer matches its table is one such cause). One
// auto-reset event of this process, used like the history's damage event
// (history_damage_signal): the mirror raises it once per cause until a copy
// goes through, and then history_damage_signal::RaiseWrittenAgain().
//
// The reason travels beside the event in a slot of the process (a named
// mapping under a named mutex), not in a variable: the mirror and the
// plug-in are separate modules, each with its own copy of this code.
namespace copy_failure_signal {

// The longest reason the slot keeps, in characters; a longer one is cut.
inline constexpr std::size_t kReasonCapacity = 1023;

std::wstring Name();
// The event, made when missing; the plug-in keeps it open and waits on it.
UniqueHandle Open();
// Keeps `reason` (SQLite's error text as the mirror got it, e.g.
// "database disk image is malformed") for LastReason, then sets the event:
// false when nobody in the process has it open (it is lost).
bool Raise(const std::wstring& reason);
// The reason of the latest Raise in this process, from whichever module
// raised it; empty when none did or its module has gone.
std::wstring LastReason();

}  // namespace copy_failure_signal
