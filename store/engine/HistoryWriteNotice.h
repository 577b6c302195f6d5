#pragma once
#include "HistoryDamageSignal.h"

// The server's mirror could not write into the history database: tells the
// user (TellUserAboutHistory) which file and why, and that the copy follows
// by itself. The mirror says each failure once, until a copy goes through;
// the box closes when one does.
void TellHistoryNotWritable(history_damage_signal::WriteFailure failure);
