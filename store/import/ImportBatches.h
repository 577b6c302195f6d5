#pragma once

// Chats per import batch for an account with `chatCount` chats: from
// q = chatCount / 10, 10 for q of 0 or 1, 5 for 2 to 10, 10 for 11 to 100,
// 100 above.
int ImportBatchSize(long chatCount);
