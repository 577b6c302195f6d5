#pragma once
#include <span>

// The expected contents of the type library RelvabindLib, for the test that
// reads the built library back.
namespace relvabind_contract {

struct InterfaceContract {
    const char* name;
    const char* iid;
    bool extensible;  // dual interfaces without the nonextensible flag
    bool hidden;
    bool typed;       // false: only names, kinds and DISPIDs are fixed
    std::span<const char* const> members;  // in vtable order
};

struct EnumValue {
    const char* name;
    long value;
};

struct EnumContract {
    const char* name;
    const char* guid;
    std::span<const EnumValue> values;
};

struct CoclassContract {
    const char* name;
    const char* clsid;
    // "<interface> [default] [source]" in the library's order
    std::span<const char* const> implemented;
};

extern const InterfaceContract kInterfaces[35];     // dual, in library order
extern const InterfaceContract kEventInterfaces[2];  // dispinterfaces
extern const EnumContract kEnums[33];
extern const CoclassContract kCoclasses[27];

}  // namespace relvabind_contract
