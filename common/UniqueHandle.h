/*
 * Move-only owner of one Windows kernel handle: it closes the handle on destruction or on Reset,
 * and a move leaves the source holding null. Both null and INVALID_HANDLE_VALUE count as empty and
 * are never passed to CloseHandle.
 */
#pragma once
#include <windows.h>

#include <utility>

// Owns one kernel handle (null or INVALID_HANDLE_VALUE when empty).
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(HANDLE handle) noexcept : m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // The self-check keeps a self-move from closing the handle it would then store again.
        if (this != &other) Reset(std::exchange(other.m_handle, nullptr));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    HANDLE Get() const noexcept { return m_handle; }
    bool Valid() const noexcept { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    explicit operator bool() const noexcept { return Valid(); }
    void Reset(HANDLE handle = nullptr) noexcept {
        if (Valid()) CloseHandle(m_handle);
        m_handle = handle;
    }
    // A second handle of the same object, for another owner.
    UniqueHandle Duplicate() const noexcept {
        HANDLE copy = nullptr;
        // The copy has the same access and cannot be inherited; an empty source gives an empty
        // holder without calling the system.
        if (Valid())
            DuplicateHandle(GetCurrentProcess(), m_handle, GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
        return UniqueHandle(copy);
    }

private:
    HANDLE m_handle = nullptr;
};
