#include "PublisherTemplate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Writes what it hears into a shared log and may act while being called.
class Recorder : public ISelectCtrlItem {
public:
    Recorder(std::string name, std::string& log) : name_(std::move(name)), log_(log) {}
    std::function<void()> onCall;

    void OnSelectTime(std::int64_t time) override { Hear("time" + std::to_string(time)); }
    void OnSelectItem(int id) override { Hear("item" + std::to_string(id)); }
    void OnSelectConversations(const std::vector<int>& ids, std::int64_t time) override {
        Hear("convs" + std::to_string(ids.size()) + "@" + std::to_string(time));
    }

private:
    void Hear(const std::string& what) {
        log_ += name_ + ":" + what + " ";
        if (onCall) onCall();
    }
    std::string name_;
    std::string& log_;
};

TEST(PublisherTemplate, CallsEverySubscriberOnceInSubscriptionOrder) {
    std::string log;
    // Declared so the later subscriber has the lower address on the stack
    // as often as not; the order must not depend on it.
    Recorder grid("grid", log), cache("cache", log);
    PublisherTemplate<ISelectCtrlItem> publisher;
    publisher.Subscribe(&cache);
    publisher.Subscribe(&grid);
    publisher.Subscribe(&cache);
    publisher.Subscribe(nullptr);

    publisher.PublishSelectTime(7);
    publisher.PublishSelectItem(42);
    publisher.PublishSelectConversations({3, 5}, 9);
    EXPECT_EQ(log, "cache:time7 grid:time7 cache:item42 grid:item42 cache:convs2@9 grid:convs2@9 ");

    log.clear();
    publisher.Unsubscribe(&cache);
    publisher.Unsubscribe(&cache);
    publisher.PublishSelectItem(1);
    EXPECT_EQ(log, "grid:item1 ");
    EXPECT_FALSE(publisher.Contains(&cache));
}

TEST(PublisherTemplate, SurvivesChangesWhilePublishing) {
    std::string log;
    Recorder first("a", log), second("b", log), third("c", log), late("d", log);
    PublisherTemplate<ISelectCtrlItem> publisher;
    publisher.Subscribe(&first);
    publisher.Subscribe(&second);
    publisher.Subscribe(&third);
    // The first leaves and takes the third with it; the second brings a
    // newcomer who hears only the next publication.
    first.onCall = [&] {
        publisher.Unsubscribe(&first);
        publisher.Unsubscribe(&third);
    };
    second.onCall = [&] { publisher.Subscribe(&late); };

    publisher.PublishSelectItem(1);
    EXPECT_EQ(log, "a:item1 b:item1 ");
    log.clear();
    publisher.PublishSelectItem(2);
    EXPECT_EQ(log, "b:item2 d:item2 ");
}

}  // namespace
