#include "StoreSeams.h"

#include <windows.h>

#include <mutex>

namespace seams {
namespace {
std::mutex g_lock;
PauseHandler g_pause;
QueryObserver g_observer;

template <typename T>
T Copy(const T& handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    return handler;
}
}  // namespace

void RetryPause(unsigned milliseconds) {
    if (auto handler = Copy(g_pause)) {
        handler(milliseconds);
        return;
    }
    Sleep(milliseconds);
}

void ObserveQuery(const std::wstring& query) {
    if (auto observer = Copy(g_observer)) observer(query);
}

void SetPauseHandler(PauseHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_pause = std::move(handler);
}

void SetQueryObserver(QueryObserver observer) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_observer = std::move(observer);
}

}  // namespace seams
