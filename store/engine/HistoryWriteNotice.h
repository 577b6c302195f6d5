#pragma once
#include <string>

#include "HistoryDamageSignal.h"

// The server's mirror could not write into the history database: tells the
// user (TellUserAboutHistory) which file and why, and that the copy follows
// by itself. The mirror says each failure once, until a copy goes through;
// the box closes when one does.
void TellHistoryNotWritable(history_damage_signal::WriteFailure failure);

// A delete in the open history could not be written and was rolled back:
// `code` is the SQLite result of the first statement (or the commit) that
// failed. Tells the user which file and why nothing was deleted, in the
// words of the mirror's notice; a history opened read-only because a newer
// Kelvarin made it says so instead. Call it holding none of the store's
// locks.
void TellDeletionNotWritten(int code);

// Why a statement with SQLite result `code` wrote nothing, read after
// "cannot be written: ".
std::wstring WriteFailureReason(int code);

// The open history's path (the stored one while none is open) and whether
// it is open read-only because a newer Kelvarin made it. Takes the store's
// lock for a moment.
struct OpenHistoryFile {
    std::wstring path;
    bool queryOnly = false;
};
OpenHistoryFile CurrentHistoryFile();
