#pragma once
#include <string>

#include "UniqueHandle.h"

// How the server's mirror, on finding the history database damaged, tells
// the plug-in's store in the same process, which owns the file and sets it
// aside: an auto-reset event of this process's own (its name holds the
// process id, so no other process shares it).
namespace history_damage_signal {

std::wstring Name();
// The event, made when missing; the plug-in keeps it open and waits on it.
UniqueHandle Open();
// Sets the event (lost when nobody in the process has it open).
void Raise();

}  // namespace history_damage_signal
