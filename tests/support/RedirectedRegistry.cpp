/*
 * Points HKEY_CURRENT_USER and HKEY_CLASSES_ROOT at private subkeys of one per-process key for the
 * object's lifetime, then removes them.
 */
#include "RedirectedRegistry.h"

namespace {

HKEY Create(HKEY parent, const wchar_t* name) {
    HKEY key = nullptr;
    // Returns nullptr on any failure; the constructor and Close both treat nullptr as "no key".
    if (RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

void Close(HKEY& key) {
    if (key) RegCloseKey(key);
    key = nullptr;
}

}  // namespace

// The key name carries the process id, so test programs running side by side do not share keys.
RedirectedRegistry::RedirectedRegistry()
    : m_name(L"Software\\KelvarinTest-" + std::to_wstring(GetCurrentProcessId())) {
    // A run of this process that ended early may have left its keys.
    RegDeleteTreeW(HKEY_CURRENT_USER, m_name.c_str());
    m_base = Create(HKEY_CURRENT_USER, m_name.c_str());
    if (!m_base) return;
    m_user = Create(m_base, L"user");
    m_classes = Create(m_base, L"classes");
    // m_redirected is true only when both subkeys exist and both overrides succeed.
    m_redirected = m_user && m_classes && RegOverridePredefKey(HKEY_CURRENT_USER, m_user) == ERROR_SUCCESS &&
                   RegOverridePredefKey(HKEY_CLASSES_ROOT, m_classes) == ERROR_SUCCESS;
}

RedirectedRegistry::~RedirectedRegistry() {
    // The overrides are lifted first, so the tree is created, and then deleted, under the real
    // HKEY_CURRENT_USER.
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    Close(m_user);
    Close(m_classes);
    Close(m_base);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_name.c_str());
}
