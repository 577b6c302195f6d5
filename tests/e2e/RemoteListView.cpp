#include "RemoteListView.h"

#include <commctrl.h>

#include "StepFailure.h"

namespace e2e {

namespace {

constexpr SIZE_T kTextChars = 512;
constexpr SIZE_T kSize = sizeof(LVITEMW) + kTextChars * sizeof(wchar_t);

}  // namespace

RemoteListView::RemoteListView(HWND list) : m_list(list) {
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (m_process) m_memory = VirtualAllocEx(m_process, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE);
    if (!m_memory) throw StepFailure("cannot reach the list view of process " + std::to_string(processId));
}

RemoteListView::~RemoteListView() {
    if (m_memory) VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
    if (m_process) CloseHandle(m_process);
}

int RemoteListView::Count() const { return static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)); }

std::wstring RemoteListView::Text(int row, int column) const {
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(m_memory) + sizeof(LVITEMW));
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = remoteText;
    item.cchTextMax = static_cast<int>(kTextChars);
    WriteProcessMemory(m_process, m_memory, &item, sizeof(item), nullptr);
    const auto length = static_cast<SIZE_T>(
        SendMessageW(m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(m_memory)));
    std::wstring text(length < kTextChars ? length : 0, L'\0');
    if (!text.empty()) ReadProcessMemory(m_process, remoteText, text.data(), text.size() * sizeof(wchar_t), nullptr);
    return text;
}

void RemoteListView::Select(int row) const {
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    WriteProcessMemory(m_process, m_memory, &item, sizeof(item), nullptr);
    SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(m_memory));
}

}  // namespace e2e
