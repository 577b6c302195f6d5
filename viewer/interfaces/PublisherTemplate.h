#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ISelectCtrlItem.h"

// Hands each selection to its subscribers in the order they subscribed, so
// the cache (subscribed before the grid) has loaded the rows before the grid
// looks for the picked time among them. A subscriber may unsubscribe itself
// or another one while a publication is under way: one that is gone is not
// called again, one that joins during a publication waits for the next.
// Not owning, not thread-safe: publish and subscribe on the tree's thread.
// The calendar and the bookmarks tree derive from
// PublisherTemplate<ISelectCtrlItem>.
template <class Subscriber>
class PublisherTemplate {
public:
    // Adds a subscriber at the end; a second subscription of the same one,
    // or a null one, changes nothing.
    void Subscribe(Subscriber* subscriber) {
        if (!subscriber || Contains(subscriber)) return;
        subscribers_.push_back(subscriber);
    }

    void Unsubscribe(Subscriber* subscriber) {
        auto found = std::find(subscribers_.begin(), subscribers_.end(), subscriber);
        if (found != subscribers_.end()) subscribers_.erase(found);
    }

    bool Contains(Subscriber* subscriber) const {
        return std::find(subscribers_.begin(), subscribers_.end(), subscriber) != subscribers_.end();
    }

    // Calls `call(subscriber)` on each subscriber of the moment, in
    // subscription order, skipping those that left meanwhile.
    template <class Call>
    void Publish(Call call) {
        const std::vector<Subscriber*> snapshot = subscribers_;
        for (Subscriber* subscriber : snapshot)
            if (Contains(subscriber)) call(*subscriber);
    }

    // The three selections, for a publisher of ISelectCtrlItem.
    void PublishSelectTime(std::int64_t time) {
        Publish([&](Subscriber& s) { s.OnSelectTime(time); });
    }
    void PublishSelectItem(int messageId) {
        Publish([&](Subscriber& s) { s.OnSelectItem(messageId); });
    }
    void PublishSelectConversations(const std::vector<int>& ids, std::int64_t time) {
        Publish([&](Subscriber& s) { s.OnSelectConversations(ids, time); });
    }

private:
    std::vector<Subscriber*> subscribers_;
};
