#pragma once
#include <windows.h>
#include <unknwn.h>

// An interface whose members all answer E_NOTIMPL, living inside the object
// that hands it out: QueryInterface, AddRef and Release go to that object,
// IDispatch's members and every member after them answer E_NOTIMPL (only
// GetTypeInfoCount answers 0). One shared table serves any such interface
// with at most kMaxMembers members of its own.
struct NotImplementedStub {
    static constexpr int kMaxMembers = 96;

    explicit NotImplementedStub(IUnknown* owner) noexcept;

    const void* const* vtable;
    IUnknown* owner;
};
