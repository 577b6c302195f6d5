#pragma once
#include <windows.h>

#include <string>

// Resources of a given module (the plug-in's own, not the host program's):
// icons at the size asked for, strings, accelerator tables and menus, each
// owned by a holder that frees it.
namespace winui {

template <class H, BOOL(WINAPI* Free)(H)>
class ResourceHandle {
public:
    ResourceHandle() = default;
    explicit ResourceHandle(H handle) : m_handle(handle) {}
    ~ResourceHandle() { Reset(); }
    ResourceHandle(ResourceHandle&& other) noexcept : m_handle(other.Release()) {}
    ResourceHandle& operator=(ResourceHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ResourceHandle(const ResourceHandle&) = delete;
    ResourceHandle& operator=(const ResourceHandle&) = delete;

    H Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    H Release() {
        H handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    void Reset(H handle = nullptr) {
        if (m_handle) Free(m_handle);
        m_handle = handle;
    }

private:
    H m_handle = nullptr;
};

using IconHandle = ResourceHandle<HICON, DestroyIcon>;
// For tables made with CreateAcceleratorTableW; loaded ones live with the module.
using AcceleratorHandle = ResourceHandle<HACCEL, DestroyAcceleratorTable>;
using MenuHandle = ResourceHandle<HMENU, DestroyMenu>;

// The icon at width x height (0, 0: the system's default icon size).
IconHandle LoadIconResource(HINSTANCE module, UINT id, int width, int height);
// String table entry; empty when missing.
std::wstring LoadStringResource(HINSTANCE module, UINT id);
// Not to be destroyed: the system frees it with the module.
HACCEL LoadAcceleratorResource(HINSTANCE module, UINT id);
MenuHandle LoadMenuResource(HINSTANCE module, UINT id);

}  // namespace winui
