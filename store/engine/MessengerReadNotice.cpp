/*
 * Tells the user that a part of the messenger's file could not be read: the failure is traced
 * first, then one notice is shown whose opening names the file and the part, and whose second
 * paragraph depends on the part.
 */
#include "MessengerReadNotice.h"

#include "HistoryNotices.h"
#include "StorePaths.h"
#include "Trace.h"

void TellMessengerFileUnread(messenger_read_signal::Part part) {
    const std::wstring stored = GetMessengerDbPath();
    // With no stored path, the notice names the file "main.db".
    const std::wstring path = stored.empty() ? L"main.db" : stored;
    const std::wstring what = messenger_read_signal::WhatText(part);
    PluginTraceW(L"The messenger's file \"%ls\" cannot be read: %ls", path.c_str(), what.c_str());
    const std::wstring opening = L"Kelvarin cannot read " + what + L" in the messenger's file " + path +
                                 L": a part of the file may be damaged.\n\n";
    // Only unreadable messages stop new messages from being copied; any other part leaves copying
    // going with what can still be read.
    if (part == messenger_read_signal::Part::Messages) {
        TellUserAboutHistory({opening + L"No new messages are copied into the history until they can be read: "
                                        L"Kelvarin keeps trying, less and less often, and copies them by itself as "
                                        L"soon as it can."});
    } else {
        TellUserAboutHistory({opening + L"New messages are still copied into the history, with every one of " +
                              what + L" that can be read; the rest stay as they were last read until the file can "
                                     L"be read again."});
    }
}
