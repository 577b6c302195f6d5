#pragma once
#include <windows.h>

#include <span>
#include <string>

// What registration writes for each COM class of the library, instead of
// registrar scripts: under <classes root>\CLSID\{clsid} the display name,
// optionally "Programmable", "InprocServer32" = the library's path (with
// ThreadingModel "Apartment" where given), "TypeLib" and "Version".
struct ClassRegistration {
    const CLSID* clsid;
    const wchar_t* displayName;
    bool programmable;
    bool apartment;
};

std::span<const ClassRegistration> RegisteredClasses();

enum class RegistrationScope { Machine, User };

// The classes root of the scope: HKCR for the machine, the current user's
// Software\Classes per user.
HRESULT OpenClassesRoot(RegistrationScope scope, HKEY& root);

// Writes every class's keys and registers the type library embedded in the
// module at modulePath.
HRESULT RegisterServerClasses(const std::wstring& modulePath, RegistrationScope scope);
// Removes every class's key and the type library's registration.
HRESULT UnregisterServerClasses(RegistrationScope scope);
