#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// A list view of another process. Its messages carry pointers, which the
// system does not carry across processes: the item structures live in
// memory allocated inside the list's own process.
class RemoteListView {
public:
    explicit RemoteListView(HWND list);
    ~RemoteListView();
    RemoteListView(const RemoteListView&) = delete;
    RemoteListView& operator=(const RemoteListView&) = delete;

    int Count() const;
    std::wstring Text(int row, int column) const;
    // Selects and focuses one row, as a click does (the dialog gets LVN_ITEMCHANGED).
    void Select(int row) const;

private:
    HWND m_list;
    HANDLE m_process = nullptr;
    void* m_memory = nullptr;
};

}  // namespace e2e
