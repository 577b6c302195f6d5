#pragma once
#include <atomic>
#include <memory>

#include "ChangeReport.h"
#include "ISpecificEvent.h"

class Skype;

// What the account's cache holds of the account object: the watches and the
// message table reach it through this link, which the object clears before
// it goes. The cache may outlive the object for a moment (when the last
// reference goes on the watcher thread, inside a synchronisation); its
// callbacks then find the link empty and do nothing.
struct SkypeLink final : ISpecificEvent {
    explicit SkypeLink(Skype* skype) : target(skype) {}
    void CallTrigger(long firstId, long lastId) override;

    std::atomic<Skype*> target;
};

// A watch's reaction: calls one change handler of the account object.
class SkypeChangeCallback final : public IChangeCallback {
public:
    using Handler = void (Skype::*)(const ChangeReport&);

    SkypeChangeCallback(std::shared_ptr<SkypeLink> link, Handler handler);
    ~SkypeChangeCallback() override;
    void OnChange(const ChangeReport& report) override;

private:
    std::shared_ptr<SkypeLink> m_link;
    Handler m_handler;
};
