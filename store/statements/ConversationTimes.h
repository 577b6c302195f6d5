#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The visible message times of some conversations (skype_ids; none means
// every conversation), asked for in the way that costs least for how busy
// they are. The history has one index on the conversation and one on the
// time, none on both: a statement that narrows by conversation visits every
// message of those conversations, one that narrows by time visits the
// period's messages of all conversations. So a quiet set (fewer than
// `fewMessages` messages, deleted ones counted) is read once through the
// conversation index and answered in memory; a busy one is answered by
// walking the time index from the period asked about, where one of its
// messages soon turns up.
class ConversationTimes {
public:
    static constexpr int kFewMessages = 2000;

    explicit ConversationTimes(const std::vector<int>& ids, int fewMessages = kFewMessages);

    // The newest time below `before` (no bound when -1); -1 when none.
    std::int64_t NewestBelow(std::int64_t before) const;
    // Whether a time lies in [start, end).
    bool AnyIn(std::int64_t start, std::int64_t end) const;
    // The first time at or after `time`; 0 when none.
    std::int64_t FirstSince(std::int64_t time) const;

    // Whether the times were read into memory.
    bool ReadWhole() const { return m_readWhole; }

private:
    // "+conv_id <condition> and " (the plus keeps SQLite off the
    // conversation index), or nothing for every conversation.
    std::wstring ConversationFilter() const;

    std::vector<int> m_ids;
    bool m_readWhole = false;
    std::vector<std::int64_t> m_times;  // ascending, when read whole
};
