#pragma once
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

namespace modeltest {

// What one member of an interface answered when called with harmless
// arguments (empty texts, zeros, null objects, scratch out-parameters).
struct MemberAnswer {
    std::wstring name;
    INVOKEKIND kind;
    DISPID dispid;
    HRESULT throughVtable;
    // IDispatch::Invoke's answer, with a failure that came back as
    // DISP_E_EXCEPTION replaced by the member's own code.
    HRESULT throughDispatch;
};

// Calls every member that the type library (embedded in this program)
// lists for the dual interface iid on object: once through the vtable slot
// the library gives, once through IDispatch::Invoke. Members for which
// skip(name, kind) is true are not called.
std::vector<MemberAnswer> CallEveryMember(IUnknown* object, REFIID iid,
                                          bool (*skip)(const std::wstring& name, INVOKEKIND kind) = nullptr);

const wchar_t* KindName(INVOKEKIND kind);

}  // namespace modeltest
