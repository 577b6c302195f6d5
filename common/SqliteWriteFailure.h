#pragma once
#include <optional>

#include "HistoryDamageSignal.h"

// What keeps SQLite from writing a file, from a failed call's result code
// (extended, or primary when the connection reports no extended codes): no
// space, a read-only file, a journal that cannot be made, an error of the
// disk while writing or syncing. Nothing for any other failure (a busy or
// damaged file, a failed read, lock or check of the file, no memory, a file
// moved away under the connection).
std::optional<history_damage_signal::WriteFailure> WriteFailureOf(int code);
