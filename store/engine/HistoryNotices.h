#pragma once
#include <functional>
#include <string>
#include <vector>

// What the store has to tell the user about its database file (damaged and
// set aside, in use by another program, made by a newer Kelvarin). The
// plug-in hands these to its notice boxes, which show them one at a time on
// a thread of their own; until it installs a sink each is shown at once.
struct HistoryNotice {
    std::wstring text;
    // The store now reads another file (a fresh history): windows showing
    // the old one reload.
    bool historyReplaced = false;
    // Says the store could not open its file and tries again: the notice's
    // box closes once the store has opened.
    bool endsWhenOpened = false;
    // Says the history cannot be written: the notice's box closes once a
    // copy into it has gone through again.
    bool endsWhenWritten = false;
};

using HistoryNoticeSink = std::function<void(const HistoryNotice& notice)>;

// An empty sink shows each notice in a message box on the calling thread.
// Returns once no telling is inside the sink it replaced, so what that sink
// refers to may go then: a sink must never wait for a thread that may be
// replacing it, nor replace the sink itself.
void SetHistoryNoticeSink(HistoryNoticeSink sink);

void TellUserAboutHistory(const HistoryNotice& notice);

// While one lives on a thread, what that thread tells is held back and told
// in order when the outermost one ends: for code that holds one of the
// store's locks meanwhile, since neither a sink nor a box runs under a lock.
// Declare it before the lock's guard, so the guard is left first.
class HeldHistoryNotices {
public:
    HeldHistoryNotices();
    ~HeldHistoryNotices();
    HeldHistoryNotices(const HeldHistoryNotices&) = delete;
    HeldHistoryNotices& operator=(const HeldHistoryNotices&) = delete;

private:
    friend void TellUserAboutHistory(const HistoryNotice& notice);
    bool m_outermost;
    std::vector<HistoryNotice> m_held;
};
