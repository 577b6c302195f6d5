#pragma once
#include <windows.h>

#include <cstddef>

namespace e2e {

// A block of memory inside the process that owns a window: the common
// controls' messages carry pointers, which the system does not carry across
// processes, so their structures are written here, the message names this
// block, and the answer is read back.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, std::size_t size);
    ~RemoteBuffer();
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    // The block's address in the other process, at `offset` bytes.
    LPARAM At(std::size_t offset = 0) const { return reinterpret_cast<LPARAM>(static_cast<char*>(m_memory) + offset); }
    void Write(const void* data, std::size_t size, std::size_t offset = 0) const;
    void Read(void* data, std::size_t size, std::size_t offset = 0) const;

private:
    HANDLE m_process = nullptr;
    void* m_memory = nullptr;
};

}  // namespace e2e
