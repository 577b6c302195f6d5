#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "MessageLookups.h"
#include "MessageRecord.h"

// What the new-message events hand the history window, by the history's
// row ids (Messages.id, which only grow within one file). Each event takes
// every visible row stored above the highest one taken before, besides the
// ids it names, so a message whose event was lost or never raised reaches
// the window with the next event, and no new message waits behind a stored
// row the window was never given. An event's rows arrive in one statement
// (SelectNewMessageRows); several events may run at once: a row handed over
// twice is taken once by the window.
//
// Row ids say nothing across files, so the mark belongs to one open of the
// store (HistoryOpenNumber). Where the plug-in has the store read another
// file (another account's, a fresh history in place of a damaged one, a
// file free at last) or its own afresh, the mark is taken again from it
// before the window reads it whole (TakeAfresh). A statement that read a
// file opened since with no mark taken of it has the window read that file
// whole; one that read a file left since hands nothing over.
class NewRowsMark {
public:
    // More rows than this at once are not handed over one by one: the
    // window reads the history again instead.
    static constexpr int kMostRows = 1000;

    // From the history as the sink starts; its highest row id none when it
    // could not be read (the first event then takes only its own ids).
    explicit NewRowsMark(const HistoryTop& top);

    // The store reads another file now, or its own again, and the window is
    // about to read it whole: the rows above `top`'s highest row id are the
    // ones still to come (none: the next event takes only its own ids).
    // Read once the store's change is done and before the window is asked
    // to read, so that its reading holds every row up to the mark. A top of
    // an earlier open than the mark's changes nothing.
    void TakeAfresh(const HistoryTop& top);

    // What an event's statement is asked for: the rows above `above` (none:
    // only the event's own ids), which are row ids of the store's open `open`.
    struct Asked {
        std::uint64_t open = 0;
        std::optional<std::int64_t> above;
    };
    Asked Above() const;

    struct Taken {
        MessagePage records;  // by row id
        bool readAgain = false;  // the window reads the history again instead
    };
    // What an event's statement found (at most kMostRows + 1 rows, with the
    // open and the highest row id it saw) when asked with `asked` (Above).
    Taken Take(NewMessageRows found, const Asked& asked);

private:
    mutable std::mutex m_lock;
    std::uint64_t m_open = 0;  // the store's open the row ids below belong to
    std::optional<std::int64_t> m_mark;  // every row above it is still to come
    // Rows from here up to the mark were taken as rows above the mark; a
    // named one at or below it never was (stored before the sink started).
    std::optional<std::int64_t> m_floor;
};
