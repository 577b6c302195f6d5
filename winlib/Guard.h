#pragma once
#include <windows.h>
#include <winerror.h>

#include <new>

namespace winlib {

// Runs a member body that may throw and turns any C++ exception into an
// HRESULT, so none crosses a COM boundary.
template <class Body>
HRESULT Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace winlib
