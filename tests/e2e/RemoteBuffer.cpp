/*
 * Allocates one read-write block inside the process that owns a window and copies bytes in and out
 * of it at an offset. The constructor throws StepFailure when the process cannot be opened or the
 * block cannot be allocated, closing the handle it may have opened. The destructor releases the
 * block and the handle.
 */
#include "RemoteBuffer.h"

#include <string>

#include "StepFailure.h"

namespace e2e {

RemoteBuffer::RemoteBuffer(HWND window, std::size_t size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (m_process) m_memory = VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    if (!m_memory) {
        if (m_process) CloseHandle(m_process);
        throw StepFailure("cannot reach the memory of process " + std::to_string(processId));
    }
}

RemoteBuffer::~RemoteBuffer() {
    VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
    CloseHandle(m_process);
}

void RemoteBuffer::Write(const void* data, std::size_t size, std::size_t offset) const {
    WriteProcessMemory(m_process, static_cast<char*>(m_memory) + offset, data, size, nullptr);
}

void RemoteBuffer::Read(void* data, std::size_t size, std::size_t offset) const {
    ReadProcessMemory(m_process, static_cast<char*>(m_memory) + offset, data, size, nullptr);
}

}  // namespace e2e
