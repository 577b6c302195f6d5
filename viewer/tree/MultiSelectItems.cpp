/*
 * Keeps the item records in a vector in insertion order and the paths in a deferred map. Add only
 * queues a path. Every path query, and every Remove, first drains the queue through EnterPaths, so
 * the map answers as if each insertion and deletion had been applied in turn.
 */
#include "MultiSelectItems.h"

#include <algorithm>

void MultiSelectItems::Add(HTREEITEM item, std::wstring path) {
    MultiSelectItem record;
    record.item = item;
    m_items.push_back(record);
    m_waiting.emplace_back(item, std::move(path));
}

void MultiSelectItems::EnterPaths() const {
    for (auto& [item, path] : m_waiting) {
        // With duplicate paths the later item wins, and the earlier item loses its back link, so
        // removing the earlier item later keeps the key.
        auto [entry, added] = m_paths.try_emplace(std::move(path), item);
        if (!added) {
            // A later item of the same path takes the key over.
            m_pathOfItem.erase(entry->second);
            entry->second = item;
        }
        // Pointers to unordered_map elements survive rehashing; only erasing the entry invalidates
        // them.
        m_pathOfItem[item] = &*entry;
    }
    m_waiting.clear();
}

void MultiSelectItems::Remove(HTREEITEM item) {
    // Entering first means an item whose path is still waiting gets entered and then removed, in
    // order.
    EnterPaths();
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [item](const MultiSelectItem& record) { return record.item == item; }),
                  m_items.end());
    const auto path = m_pathOfItem.find(item);
    if (path == m_pathOfItem.end()) return;
    m_paths.erase(m_paths.find(path->second->first));
    m_pathOfItem.erase(path);
}

void MultiSelectItems::Clear() {
    m_items.clear();
    m_waiting.clear();
    m_paths.clear();
    m_pathOfItem.clear();
}

int MultiSelectItems::IndexOf(HTREEITEM item) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].item == item) return static_cast<int>(i);
    return -1;
}

MultiSelectItem* MultiSelectItems::Find(HTREEITEM item) {
    const int index = IndexOf(item);
    return index < 0 ? nullptr : &m_items[static_cast<std::size_t>(index)];
}

HTREEITEM MultiSelectItems::ItemOfPath(const std::wstring& path) const {
    EnterPaths();
    const auto found = m_paths.find(path);
    return found == m_paths.end() ? nullptr : found->second;
}

std::size_t MultiSelectItems::PathCount() const {
    EnterPaths();
    return m_paths.size();
}
