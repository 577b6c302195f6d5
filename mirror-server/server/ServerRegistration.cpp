/*
 * Writes and removes the registry entries of the library's COM classes, and registers or
 * unregisters its type library, at machine or per-user scope. Both public operations open the
 * scope's classes root through OpenClassesRoot and walk kClasses. Registration writes each class
 * with WriteClass and stops at the first failing class. Only after every class succeeds does it
 * register the type library embedded in the module. Registry handles are held by Key, which closes
 * each on scope exit.
 */
#include "ServerRegistration.h"

#include <oleauto.h>

#include <objbase.h>
#include "ComPtr.h"
#include "RelvabindLib.h"

// oleauto.h does not declare the per-user forms; oleaut32 exports them.
extern "C" {
HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* typeLib, OLECHAR* fullPath, OLECHAR* helpDir);
HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID libId, WORD major, WORD minor, LCID lcid, SYSKIND syskind);
}

namespace {

// Written as the default value of every class's TypeLib key. kTypeLibMajor and kTypeLibMinor give
// the same 1.0 that WriteClass writes under each class's Version key.
constexpr const wchar_t* kTypeLibText = L"{CEFE5E00-0C60-49E8-A6F7-F582EEFCB37A}";
constexpr WORD kTypeLibMajor = 1;
constexpr WORD kTypeLibMinor = 0;
constexpr LCID kTypeLibLcid = 0x409;

// Fields in order: CLSID, display name, whether a Programmable subkey is written, and whether
// ThreadingModel is set to Apartment. Pellimor and SkypeCollection are the only entries without
// Apartment, so their InprocServer32 key gets no ThreadingModel value.
const ClassRegistration kClasses[] = {
    {&CLSID_Skype, L"CoSkype Class", false, true},
    {&CLSID_User, L"COUser Class", true, true},
    {&CLSID_UserCollection, L"CoUserCollection Class", false, true},
    {&CLSID_Conversion, L"CoConversion Class", false, true},
    {&CLSID_Call, L"CoCall Class", false, true},
    {&CLSID_CallCollection, L"CoCallCollection Class", false, true},
    {&CLSID_Chat, L"CoChat Class", true, true},
    {&CLSID_ChatCollection, L"CoChatCollection Class", false, true},
    {&CLSID_Participant, L"CoParticipant Class", false, true},
    {&CLSID_ParticipantCollection, L"CoParticipantCollection Class", false, true},
    {&CLSID_ChatMessage, L"CoChatMessage Class", false, true},
    {&CLSID_ChatMessageCollection, L"CoChatMessageCollection Class", false, true},
    {&CLSID_Group, L"CoGroup Class", false, true},
    {&CLSID_GroupCollection, L"CoGroupCollection Class", false, true},
    {&CLSID_Client, L"CoClient Class", false, true},
    {&CLSID_Command, L"CoCommand Class", false, true},
    {&CLSID_PluginMenuItem, L"CoPluginMenuItem Class", false, true},
    {&CLSID_PluginEvent, L"CoPluginEvent Class", false, true},
    {&CLSID_FileTransfer, L"FileTransfer Class", true, true},
    {&CLSID_FileTransferCollection, L"FileTransferCollection Class", true, true},
    {&CLSID_Conversation, L"Conversation Class", false, true},
    {&CLSID_Pellimor, L"Pellimor Class", true, false},
    {&CLSID_SkypeCollection, L"SkypeCollection Class", true, false},
    {&CLSID_Conference, L"Conference Class", true, true},
    {&CLSID_ConferenceCollection, L"ConferenceCollection Class", true, true},
};

// Each Key is filled in place through handle and passed only by reference, so each handle is
// closed once, when its Key leaves scope.
class Key {
public:
    ~Key() {
        if (handle) RegCloseKey(handle);
    }
    HKEY handle = nullptr;
};

// name null: the key's default value.
LONG SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
    // The byte count includes the terminating null; for "1.0" it is (3 + 1) * 2 = 8 bytes.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

LONG CreateWithDefault(HKEY parent, const wchar_t* name, const wchar_t* value, Key& key) {
    LONG rc = RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key.handle, nullptr);
    // A null value leaves the key without a default value, as for Programmable.
    if (rc == ERROR_SUCCESS && value) rc = SetText(key.handle, nullptr, value);
    return rc;
}

std::wstring ClassKeyName(const CLSID& clsid) {
    // StringFromGUID2 writes the braced 38-character form plus its null, which fits in 40.
    wchar_t text[40] = {};
    StringFromGUID2(clsid, text, 40);
    return std::wstring(L"CLSID\\") + text;
}

LONG WriteClass(HKEY root, const ClassRegistration& entry, const std::wstring& modulePath) {
    const std::wstring name = ClassKeyName(*entry.clsid);
    // The class's key is replaced as a whole, like a forced removal.
    RegDeleteTreeW(root, name.c_str());
    Key classKey;
    // The deletion above ignores its result, so a class that was never registered is not a
    // failure. The fresh key gets the display name as its default value.
    LONG rc = CreateWithDefault(root, name.c_str(), entry.displayName, classKey);
    if (rc != ERROR_SUCCESS) return rc;
    if (entry.programmable) {
        Key programmable;
        if ((rc = CreateWithDefault(classKey.handle, L"Programmable", nullptr, programmable)) != ERROR_SUCCESS)
            return rc;
    }
    Key server;
    // Each step from here returns at the first error, leaving the keys created so far in place.
    if ((rc = CreateWithDefault(classKey.handle, L"InprocServer32", modulePath.c_str(), server)) != ERROR_SUCCESS)
        return rc;
    if (entry.apartment) {
        if ((rc = SetText(server.handle, L"ThreadingModel", L"Apartment")) != ERROR_SUCCESS) return rc;
    }
    Key typeLib;
    if ((rc = CreateWithDefault(classKey.handle, L"TypeLib", kTypeLibText, typeLib)) != ERROR_SUCCESS) return rc;
    Key version;
    return CreateWithDefault(classKey.handle, L"Version", L"1.0", version);
}

HRESULT RegisterTypeLibrary(const std::wstring& modulePath, RegistrationScope scope) {
    winlib::ComPtr<ITypeLib> typeLib;
    // REGKIND_NONE only loads the type library from the module; registering it is done below,
    // according to the scope.
    HRESULT hr = LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, typeLib.Out());
    if (FAILED(hr)) return hr;
    // Copied because both registration calls take a non-const path.
    std::wstring path = modulePath;
    return scope == RegistrationScope::User ? RegisterTypeLibForUser(typeLib.Get(), path.data(), nullptr)
                                            : RegisterTypeLib(typeLib.Get(), path.data(), nullptr);
}

}  // namespace

std::span<const ClassRegistration> RegisteredClasses() { return kClasses; }

HRESULT OpenClassesRoot(RegistrationScope scope, HKEY& root) {
    // Cleared first so root holds no stale handle from the caller before the open or create call.
    root = nullptr;
    // Per user, Software\Classes is created if absent; machine-wide, the existing HKCR is opened
    // with full access. ERROR_SUCCESS becomes S_OK through HRESULT_FROM_WIN32.
    LONG rc = scope == RegistrationScope::User
                  ? RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, &root, nullptr)
                  : RegOpenKeyExW(HKEY_CLASSES_ROOT, nullptr, 0, KEY_ALL_ACCESS, &root);
    return HRESULT_FROM_WIN32(rc);
}

HRESULT RegisterServerClasses(const std::wstring& modulePath, RegistrationScope scope) {
    Key root;
    HRESULT hr = OpenClassesRoot(scope, root.handle);
    if (FAILED(hr)) return hr;
    // Classes are written in table order; a failure returns at once, and the type library is not
    // registered.
    for (const ClassRegistration& entry : kClasses) {
        const LONG rc = WriteClass(root.handle, entry, modulePath);
        if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
    }
    return RegisterTypeLibrary(modulePath, scope);
}

HRESULT UnregisterServerClasses(RegistrationScope scope) {
    Key root;
    HRESULT hr = OpenClassesRoot(scope, root.handle);
    if (FAILED(hr)) return hr;
    // Deletion results are ignored, so classes that are already gone do not fail the call.
    for (const ClassRegistration& entry : kClasses) RegDeleteTreeW(root.handle, ClassKeyName(*entry.clsid).c_str());
    // The library is unregistered by its LIBID, version and LCID constants for SYS_WIN64, without
    // loading the module.
    const HRESULT typeLib =
        scope == RegistrationScope::User
            ? UnRegisterTypeLibForUser(LIBID_RelvabindLib, kTypeLibMajor, kTypeLibMinor, kTypeLibLcid, SYS_WIN64)
            : UnRegisterTypeLib(LIBID_RelvabindLib, kTypeLibMajor, kTypeLibMinor, kTypeLibLcid, SYS_WIN64);
    // A library that was never registered is not a failure of unregistering.
    return typeLib == TYPE_E_REGISTRYACCESS || typeLib == TYPE_E_LIBNOTREGISTERED ? S_OK : typeLib;
}
