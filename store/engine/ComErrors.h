#pragma once
#include <windows.h>
#include <comdef.h>

// How the store reports failures of the messenger's account object: as the
// COM error the failing call gave, so callers catch one exception type.

inline void CheckCom(HRESULT result) {
    if (FAILED(result)) throw _com_error(result);
}

// A pointer an interface member handed out; a missing one is E_POINTER.
template <class T>
T* RequireCom(T* pointer) {
    if (!pointer) throw _com_error(E_POINTER);
    return pointer;
}
