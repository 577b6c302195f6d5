#pragma once
// Resource ids of the grid rows' icons (shared by Rows.rc and the code): a
// message, a call, the date band of a conversation's run.
#define IDI_ROW_MESSAGE 177
#define IDI_ROW_CALL 211
#define IDI_ROW_CHAT_HEADER 194
