#include "MultiSelectItems.h"

#include <algorithm>

void MultiSelectItems::Add(HTREEITEM item, const std::wstring& path) {
    MultiSelectItem record;
    record.item = item;
    m_items.push_back(record);
    // A later item of the same path takes the key over.
    const auto previous = m_paths.find(path);
    if (previous != m_paths.end()) m_pathOfItem.erase(previous->second);
    m_paths[path] = item;
    m_pathOfItem[item] = path;
}

void MultiSelectItems::Remove(HTREEITEM item) {
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [item](const MultiSelectItem& record) { return record.item == item; }),
                  m_items.end());
    const auto path = m_pathOfItem.find(item);
    if (path == m_pathOfItem.end()) return;
    m_paths.erase(path->second);
    m_pathOfItem.erase(path);
}

void MultiSelectItems::Clear() {
    m_items.clear();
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
    const auto found = m_paths.find(path);
    return found == m_paths.end() ? nullptr : found->second;
}
