#pragma once
// Resource ids of the history viewer (shared by Viewer.rc and the code).

// Grid rows: a message, a call, the date band of a conversation's run.
#define IDI_ROW_MESSAGE 177
#define IDI_ROW_CALL 211
#define IDI_ROW_CHAT_HEADER 194
