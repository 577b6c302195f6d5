#include "PostedCopy.h"

#include <map>
#include <mutex>
#include <vector>

namespace winui {
namespace {

struct Record {
    HWND window;
    detail::Deleter deleter;
    const std::type_info* type;
};

std::mutex g_lock;
std::map<void*, Record>& Records() {
    static std::map<void*, Record> records;
    return records;
}

// Removes the record under the lock; the caller frees outside it, since a
// destructor may post or destroy windows itself.
bool Remove(void* copy, Record& removed) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto found = Records().find(copy);
    if (found == Records().end()) return false;
    removed = found->second;
    Records().erase(found);
    return true;
}

}  // namespace

namespace detail {

bool PostRecorded(HWND window, UINT message, WPARAM wParam, void* copy, Deleter deleter,
                  const std::type_info& type) {
    if (!window) {  // a null window would post to this thread's own queue
        deleter(copy);
        return false;
    }
    std::vector<std::pair<void*, Record>> orphans;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // A window that was not one of ours, or was destroyed at the moment a
        // post reached it, leaves its copies behind: free them now.
        auto& records = Records();
        for (auto it = records.begin(); it != records.end();) {
            if (!IsWindow(it->second.window)) {
                orphans.emplace_back(it->first, it->second);
                it = records.erase(it);
            } else {
                ++it;
            }
        }
        records[copy] = Record{window, deleter, &type};
    }
    for (auto& [orphan, record] : orphans) record.deleter(orphan);
    if (PostMessageW(window, message, wParam, reinterpret_cast<LPARAM>(copy))) return true;
    // The window may have gone in between and freed it already: free only
    // what is still recorded.
    Record removed{};
    if (Remove(copy, removed)) removed.deleter(copy);
    return false;
}

void* TakeRecorded(HWND window, LPARAM lParam, const std::type_info& type) {
    void* copy = reinterpret_cast<void*>(lParam);
    std::lock_guard<std::mutex> guard(g_lock);
    auto found = Records().find(copy);
    if (found == Records().end() || found->second.window != window || *found->second.type != type) return nullptr;
    Records().erase(found);
    return copy;
}

}  // namespace detail

void DiscardPostedCopies(HWND window) {
    std::vector<std::pair<void*, Record>> orphans;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto& records = Records();
        for (auto it = records.begin(); it != records.end();) {
            if (it->second.window == window) {
                orphans.emplace_back(it->first, it->second);
                it = records.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& [copy, record] : orphans) record.deleter(copy);
}

size_t PendingPostedCopies() {
    std::lock_guard<std::mutex> guard(g_lock);
    return Records().size();
}

}  // namespace winui
