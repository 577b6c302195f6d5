#pragma once

class MessengerConversations;
struct ISkype;

// Opens the history store at GetDbPath() with the library of
// GetSqliteFolder(), brings the schema up to date and refreshes the stored
// conversation display names from the messenger account (may be null).
// Takes over the caller's reference on the account and releases it before
// returning, also when it throws. Shows "Init DB function failed." when the
// store does not open. Errors of the account reach the caller as
// _com_error.
void LoadNardwell(ISkype* account);

// The same with the account's conversations already wrapped (may be null).
void LoadNardwellWithConversations(MessengerConversations* account);

// Closes the connection and unloads the library.
void UnLoadNardwell();
