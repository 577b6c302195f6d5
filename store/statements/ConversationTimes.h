#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The visible message times of some conversations (skype_ids; none means
// every conversation), asked for in the way that suits how many there are.
// A few conversations are looked up one by one in the (conversation, time)
// index each open of the store makes: a seek each, however busy or old they
// are. Many conversations would cost that many seeks per question: their
// times are found by walking the time index from the period asked about,
// where one of their messages soon turns up (the conversation condition is
// kept off the indexes, so SQLite cannot choose the per-conversation seeks).
class ConversationTimes {
public:
    static constexpr std::size_t kSeekConversations = 50;

    explicit ConversationTimes(const std::vector<int>& ids, std::size_t seekConversations = kSeekConversations);

    // The newest time below `before` (no bound when -1); -1 when none.
    std::int64_t NewestBelow(std::int64_t before) const;
    // For each [start, end) period, whether a time lies in it (one
    // statement for all of them).
    using Period = std::pair<std::int64_t, std::int64_t>;
    std::vector<bool> AnyIn(const std::vector<Period>& periods) const;
    // The first time at or after `time`; 0 when none.
    std::int64_t FirstSince(std::int64_t time) const;

    // Whether the conversations are looked up one by one.
    bool Seeks() const { return m_seek; }

private:
    // The conversation condition of a walk: "+conv_id <ids> and " (the
    // plus keeps it off the indexes), or nothing for every conversation.
    std::wstring WalkFilter() const;
    // "(values (id1), (id2), ...)" for one lookup per conversation.
    std::wstring IdRows() const;

    std::vector<int> m_ids;
    bool m_seek = false;
};
