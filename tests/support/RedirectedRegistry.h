#pragma once
#include <windows.h>

#include <string>

// Points this process's HKEY_CURRENT_USER and HKEY_CLASSES_ROOT at fresh
// keys of its own while the object lives, and deletes them after. Tests run
// side by side in one Wine prefix: what one writes below the real user key
// (the stored favourite, a registration) would change what another reads.
class RedirectedRegistry {
public:
    RedirectedRegistry();
    ~RedirectedRegistry();
    RedirectedRegistry(const RedirectedRegistry&) = delete;
    RedirectedRegistry& operator=(const RedirectedRegistry&) = delete;

    bool Redirected() const { return m_redirected; }
    HKEY User() const { return m_user; }
    HKEY Classes() const { return m_classes; }

private:
    std::wstring m_name;
    HKEY m_base = nullptr;
    HKEY m_user = nullptr;
    HKEY m_classes = nullptr;
    bool m_redirected = false;
};
