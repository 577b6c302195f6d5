#include "LiveCaches.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace live_caches {
namespace {

struct Registry {
    std::mutex lock;
    std::condition_variable usesEnded;
    // Registered caches and how many uses of each are running.
    std::unordered_map<const CDBCache2*, int> uses;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void Register(const CDBCache2* cache) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.uses.try_emplace(cache, 0);
}

void Unregister(const CDBCache2* cache) {
    Registry& registry = TheRegistry();
    std::unique_lock<std::mutex> guard(registry.lock);
    const auto found = registry.uses.find(cache);
    if (found == registry.uses.end()) return;
    if (found->second < 0) {
        // Someone else is unregistering it: wait until it is gone.
        registry.usesEnded.wait(guard, [&] { return registry.uses.find(cache) == registry.uses.end(); });
        return;
    }
    // A negative count marks the cache as leaving: no new use starts.
    found->second = -1 - found->second;
    registry.usesEnded.wait(guard, [&] { return registry.uses.at(cache) == -1; });
    registry.uses.erase(cache);
    registry.usesEnded.notify_all();
}

bool IsAlive(const CDBCache2* cache) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto found = registry.uses.find(cache);
    return found != registry.uses.end() && found->second >= 0;
}

namespace detail {

bool BeginUse(const CDBCache2* cache) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto found = registry.uses.find(cache);
    if (found == registry.uses.end() || found->second < 0) return false;
    ++found->second;
    return true;
}

void EndUse(const CDBCache2* cache) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto found = registry.uses.find(cache);
    if (found == registry.uses.end()) return;
    // Leaving caches count towards -1 from below.
    if (found->second > 0) {
        --found->second;
    } else if (found->second < -1) {
        ++found->second;
        registry.usesEnded.notify_all();
    }
}

}  // namespace detail
}  // namespace live_caches
