#pragma once
#include <string>

#include "RowCallbacks.h"

// Bookmarks of messages, keyed by the message's skype_id.

// RunQuery's code: 19 when the message is bookmarked already.
int InsertBookmark(int messageId, const std::wstring& text);
int DeleteBookmark(int messageId);
// Every bookmark in table order; `out` is cleared first.
void SelectBookmarks(BookmarkList& out);
