#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "MessageRecord.h"

// What the new-message events hand the history window, by the history's
// row ids (Messages.id, which only grow within one file). Each event takes
// every visible row stored above the highest one taken before, besides the
// ids it names, so a message whose event was lost or never raised reaches
// the window with the next event, and no new message waits behind a stored
// row the window was never given. An event's rows arrive in one statement
// (SelectNewMessageRows); several events may run at once: a row handed over
// twice is taken once by the window.
class NewRowsMark {
public:
    // More rows than this at once are not handed over one by one: the
    // window reads the history again instead.
    static constexpr int kMostRows = 1000;

    // From the history's highest row id as the sink starts; none when it
    // could not be read (the first event then takes only its own ids).
    explicit NewRowsMark(std::optional<std::int64_t> highest);

    // The rows above this are taken; none: only the event's own ids.
    std::optional<std::int64_t> Above() const;

    struct Taken {
        MessagePage records;  // by row id
        bool readAgain = false;  // the window reads the history again instead
    };
    // What an event's statement found (at most kMostRows + 1 rows), the
    // history's highest row id it saw and the mark it was asked with (Above).
    Taken Take(MessagePage rows, std::int64_t highest, std::optional<std::int64_t> askedAbove);

private:
    mutable std::mutex m_lock;
    std::optional<std::int64_t> m_mark;  // every row above it is still to come
    // Rows from here up to the mark were taken as rows above the mark; a
    // named one at or below it never was (stored before the sink started).
    std::optional<std::int64_t> m_floor;
};
