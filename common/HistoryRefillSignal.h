#pragma once
#include <string>

#include "UniqueHandle.h"

// How the plug-in's store, having put a fresh history in place (after
// setting a damaged one aside, or once a file it could not open opened),
// asks the server's mirror in the same process to copy main.db into it at
// once rather than at the messenger's next write. One auto-reset event per
// history file, of this process's own (its name holds the process id and a
// key of the file's full path): the request reaches the watcher of the
// account that copies into that file, however many accounts the process
// follows. The store keeps the event of its history open while that history
// is open (HeldHistory), so a request made while no watcher waits (one
// stopped while the database folder moves) stays set for the watcher that
// opens the event next.
namespace history_refill_signal {

// historyPath: the history database as the store or the mirror names it;
// spellings of one file (case, "/" or "\", "." and "..") name one event.
std::wstring Name(const std::wstring& historyPath);
// The event, made when missing; the mirror's watcher keeps it open.
UniqueHandle Open(const std::wstring& historyPath);
// Sets the event: false when nobody in the process has it open (it is lost).
bool Raise(const std::wstring& historyPath);

// The store's hold on the event of the history it has open; while one
// lives, Raise() asks for that history.
class HeldHistory {
public:
    explicit HeldHistory(std::wstring historyPath);
    ~HeldHistory();
    HeldHistory(const HeldHistory&) = delete;
    HeldHistory& operator=(const HeldHistory&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    UniqueHandle m_event;
};

// Asks for a refill of the history each HeldHistory of this module holds
// (the plug-in's store: the history it has open). False when none lives.
bool Raise();

// The mirror's word back once a refill has run to its end: the old
// messages, contacts and conversations it brought back (or the copy just
// before it did) raise no new-message event, which names only ids above the
// highest one it named before. The plug-in's open window reads the history
// again. One auto-reset event of this process.
std::wstring ReadAgainName();
// The event, made when missing; the plug-in keeps it open and waits on it.
UniqueHandle OpenReadAgain();
// Sets the event: false when nobody in the process has it open.
bool RaiseReadAgain();

}  // namespace history_refill_signal
