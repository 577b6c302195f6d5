#pragma once
#include <utility>

class CDBCache2;

// The table caches the server created and that are still alive. A data
// object accepts a cache handed to it as an integer (DbCash) only when it is
// registered here, and uses it only inside UseLiveCache, so a cache that
// goes away is never touched again.
namespace live_caches {

void Register(const CDBCache2* cache);
// Refuses new uses at once, then waits until the uses in progress end.
void Unregister(const CDBCache2* cache);
bool IsAlive(const CDBCache2* cache);

namespace detail {
bool BeginUse(const CDBCache2* cache);
void EndUse(const CDBCache2* cache);
}  // namespace detail

}  // namespace live_caches

// Runs use(cache) while the cache cannot be unregistered; false (without
// running it) when the cache is null or not alive.
template <class Use>
bool UseLiveCache(CDBCache2* cache, Use&& use) {
    if (!cache || !live_caches::detail::BeginUse(cache)) return false;
    struct End {
        CDBCache2* cache;
        ~End() { live_caches::detail::EndUse(cache); }
    } end{cache};
    std::forward<Use>(use)(*cache);
    return true;
}

// Registers a cache for as long as the holder lives. Its owner keeps one
// beside the cache and lets it go before the cache is deleted.
class LiveCacheRegistration {
public:
    LiveCacheRegistration() = default;
    explicit LiveCacheRegistration(const CDBCache2* cache) : m_cache(cache) {
        if (m_cache) live_caches::Register(m_cache);
    }
    ~LiveCacheRegistration() { Reset(); }
    LiveCacheRegistration(LiveCacheRegistration&& other) noexcept : m_cache(std::exchange(other.m_cache, nullptr)) {}
    LiveCacheRegistration& operator=(LiveCacheRegistration&& other) noexcept {
        if (this != &other) {
            Reset();
            m_cache = std::exchange(other.m_cache, nullptr);
        }
        return *this;
    }
    void Reset() {
        if (const CDBCache2* cache = std::exchange(m_cache, nullptr)) live_caches::Unregister(cache);
    }

private:
    const CDBCache2* m_cache = nullptr;
};
