#pragma once
#include <windows.h>

#include <string>

#include "RemoteBuffer.h"

namespace e2e {

// A list view of another process, its item structures in memory of that
// process.
class RemoteListView {
public:
    explicit RemoteListView(HWND list);

    int Count() const;
    std::wstring Text(int row, int column) const;
    // Selects and focuses one row, as a click does (the dialog gets LVN_ITEMCHANGED).
    void Select(int row) const;

private:
    HWND m_list;
    RemoteBuffer m_memory;
};

}  // namespace e2e
