#pragma once

// The column lists of page and search statements, in the column order
// RowToMessageWithDayMark reads.
inline constexpr wchar_t kPageSelect[] =
    L"select u.[name], mess.[body], mess.skype_timestamp, mess.[conv_id], mess.id, mess.skype_id, mess.type, "
    L"mess.skype_date from Messages mess inner join Users u on u.[skype_id] = mess.[sender_id] ";
inline constexpr wchar_t kSearchSelect[] =
    L"select u.[name], mess.[body], mess.skype_timestamp, mess.[conv_id], mess.id, mess.skype_id, mess.type, "
    L"mess.skype_date from Messages mess inner join [Conversations] conv on conv.[skype_id] = mess.[conv_id] "
    L"inner join Users u on u.[skype_id] = mess.[sender_id] where ";

// Messages per page.
inline constexpr int kMessagePageSize = 50;
