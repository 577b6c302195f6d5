#pragma once
#include <array>

// Indexes that paging by message id, the calendar and the recent
// conversations read through, and the one of the messages' authors through
// which the mirror finds authors whose users the history lacks. They are not part of a schema version, so
// every version of the program still opens the file; each open of the store
// makes any that is missing (EnsureMessageIndexes).
inline constexpr std::array<const wchar_t*, 3> MessageIndexStatements = {
    L"create index if not exists messages_conv_skype_id on Messages (conv_id, skype_id)",
    L"create index if not exists messages_conv_timestamp on Messages (conv_id, skype_timestamp)",
    L"create index if not exists messages_sender_id on Messages (sender_id)",
};
// Their names, in the same order.
inline constexpr std::array<const wchar_t*, 3> MessageIndexNames = {
    L"messages_conv_skype_id",
    L"messages_conv_timestamp",
    L"messages_sender_id",
};
