#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One message as the store hands it out.
struct MessageRecord {
    std::wstring body;    // stored markup
    std::wstring sender;  // Users.name of the author
    std::int64_t timestamp = 0;  // seconds since 1970 UTC
    int conversationId = 0;      // conv_id, a Conversations.skype_id
    int rowId = 0;               // Messages.id: orders the messages of one second
    int messageId = 0;           // skype_id, the key for deleting and bookmarking
    int flags = 0;
    int direction = 0;           // see kDirection* below
    std::wstring identity;       // only from the single-message lookup
    std::int64_t day = 0;        // skype_date, start of the UTC day

    bool operator==(const MessageRecord&) const = default;
};

// Flag bits: the first message of a run of one conversation on one local
// calendar day, and the bit every store filler sets. Further bits belong to
// the viewer.
inline constexpr int kFirstOfLocalDay = 1;
inline constexpr int kFilledByStore = 2;

// Directions: the viewer decides by the sender unless the event sink knew.
inline constexpr int kDirectionOwn = 0;
inline constexpr int kDirectionOther = 1;
inline constexpr int kDirectionUndecided = 2;

// A page of messages in the order of the statement's rows.
using MessagePage = std::vector<MessageRecord>;
