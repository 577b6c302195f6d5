#pragma once

// Told by the account's message table after it copied new messages, with
// the first and last message ids it passes on; the account object raises
// NewMessages from it.
class ISpecificEvent {
public:
    virtual void CallTrigger(long firstId, long lastId) = 0;

protected:
    ~ISpecificEvent() = default;
};
