#pragma once
#include <thread>

#include "UniqueHandle.h"

// Waits on a thread of its own for the server's word that the history
// database is damaged (history_damage_signal); then the store checks the
// file and sets it aside. Made before the mirror runs, so no word is lost.
// Its end waits for a check under way, serving the thread's messages.
class HistoryDamageWatch {
public:
    HistoryDamageWatch();
    ~HistoryDamageWatch();
    HistoryDamageWatch(const HistoryDamageWatch&) = delete;
    HistoryDamageWatch& operator=(const HistoryDamageWatch&) = delete;

private:
    void Run();

    UniqueHandle m_signal;
    UniqueHandle m_stop;
    UniqueHandle m_done;  // set when the thread's work has ended
    std::thread m_thread;
};
