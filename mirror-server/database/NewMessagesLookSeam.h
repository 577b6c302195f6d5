#pragma once
#include <atomic>

// Lets a test make the look at what a copy brought (the history's highest
// message id and the messages copied after higher ids) fail once, as a lock
// held past the connection's wait would.
namespace new_messages_look {

inline std::atomic<bool> failNext{false};

inline void FailOnce() { failNext = true; }

// True once after FailOnce.
inline bool Fails() { return failNext.exchange(false); }

}  // namespace new_messages_look
