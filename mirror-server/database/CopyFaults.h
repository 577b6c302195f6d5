#pragma once
#include <string>

// A seam for tests: makes one of the mirror's reads fail once, as another
// program's lock held past the wait or a damaged page would make it fail.
namespace copy_faults {

enum class Read {
    Exclusions,           // the history's excluded conversations
    HistoryMaxima,        // the history's highest ids
    HistoryNewestSecond,  // the history's newest message time
    CopiedMessages,       // the copy's step of the messages
    NewParticipants,      // the copy's step for main.db's new participant rows
    NewMessagesLook,      // the look at what a copy brought, for its events
    kCount
};

// The next run of `read` fails.
void FailOnce(Read read);
// Whether a failure of `read` was still due (the read did not run since);
// it is not any more.
bool TakeBack(Read read);
// The statement to run for `read`: `sql` itself, or, when a failure is due,
// a statement that fails (and the failure is used up).
std::string Statement(Read read, std::string sql);

}  // namespace copy_faults
