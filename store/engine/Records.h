#pragma once
#include <string>

// A name and what goes with it, as the store's row callbacks fill it.
struct NameRecord {
    std::wstring name;  // a user's name or a conversation's identity
    std::wstring displayName;
    int id = 0;
    int extra = 0;  // newest message time in the recent-conversations map, else 0

    bool operator==(const NameRecord&) const = default;
};

struct BookmarkRecord {
    std::wstring body;
    int messageId = 0;  // the bookmarked message's skype_id

    bool operator==(const BookmarkRecord&) const = default;
};
