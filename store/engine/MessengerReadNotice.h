#pragma once
#include "MessengerReadSignal.h"

// The server's mirror could not read a part of the messenger's main.db:
// tells the user (TellUserAboutHistory) which file and what, and whether
// new messages are still copied. The mirror says each part once, until a
// copy reads it again.
void TellMessengerFileUnread(messenger_read_signal::Part part);
