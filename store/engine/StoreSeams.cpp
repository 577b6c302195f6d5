#include "StoreSeams.h"

#include <mutex>

namespace seams {
namespace {
std::mutex g_lock;
QueryObserver g_observer;
QueryObserver g_endObserver;
OpenObserver g_openObserver;
LockWaitObserver g_lockWaitObserver;
}  // namespace

void ObserveQuery(const std::wstring& query) {
    QueryObserver observer;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        observer = g_observer;
    }
    if (observer) observer(query);
}

void SetQueryObserver(QueryObserver observer) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_observer = std::move(observer);
}

void ObserveQueryEnd(const std::wstring& query) {
    QueryObserver observer;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        observer = g_endObserver;
    }
    if (observer) observer(query);
}

void SetQueryEndObserver(QueryObserver observer) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_endObserver = std::move(observer);
}

void ObserveHistoryOpen(const std::wstring& path) {
    OpenObserver observer;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        observer = g_openObserver;
    }
    if (observer) observer(path);
}

void SetHistoryOpenObserver(OpenObserver observer) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_openObserver = std::move(observer);
}

void ObserveLockWait() {
    LockWaitObserver observer;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        observer = g_lockWaitObserver;
    }
    if (observer) observer();
}

void SetLockWaitObserver(LockWaitObserver observer) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_lockWaitObserver = std::move(observer);
}

}  // namespace seams
