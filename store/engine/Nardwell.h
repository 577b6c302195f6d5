#pragma once

class MessengerConversations;
struct ISkype;

// Opens the history store at GetDbPath() with the library of
// GetSqliteFolder(), brings the schema up to date and refreshes the stored
// conversation display names from the messenger account (may be null).
// Takes over the caller's reference on the account and releases it before
// returning, also when it throws. Says "Init DB function failed." with the
// file and the reason when the store does not open. Errors of the account reach the caller as
// _com_error. A file that is damaged (not a database, cut short, malformed)
// is set aside and a fresh history made in its place; one made by a newer
// Kelvarin is opened read-only; each with a word to the user
// (TellUserAboutHistory).
void LoadNardwell(ISkype* account);

// The same with the account's conversations already wrapped (may be null).
void LoadNardwellWithConversations(MessengerConversations* account);

// Ends a salvage under way (SalvageThread.h), closes the connection and
// unloads the library; no open is pending after.
void UnLoadNardwell();

// Whether the last LoadNardwell could not open the file (in use by another
// program, or not openable) and will try again.
bool IsHistoryOpenPending();
// Tries that open again without waiting for a lock: true once the store is
// open (and upgraded); the user is not told again. It, LoadNardwell's open
// and UnLoadNardwell each run whole, one at a time, whatever their threads
// (the retry runs on the store's watch thread): a retry never opens the file
// after an unload, nor one a move has left.
bool RetryPendingHistoryOpen();
