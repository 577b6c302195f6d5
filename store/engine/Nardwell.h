#pragma once

class MessengerConversations;

// Opens the history store at GetDbPath() with the library of
// GetSqliteFolder(), brings the schema up to date and refreshes the stored
// conversation display names from the messenger account (may be null).
// Shows "Init DB function failed." when the store does not open. Errors of
// the account reach the caller.
void LoadNardwell(MessengerConversations* account);

// Closes the connection and unloads the library.
void UnLoadNardwell();
