#pragma once
#include <windows.h>
#include <ocidl.h>
#include <oaidl.h>

#include <vector>

#include "ComPtr.h"
#include "Variant.h"

namespace winlib {

// IEnumVARIANT over a copy of the given values (each handed out as a copy).
HRESULT CreateVariantEnum(std::vector<Variant> values, ComPtr<IEnumVARIANT>& out) noexcept;

// One connection as an IEnumConnections reports it.
struct Connection {
    ComPtr<IUnknown> sink;
    DWORD cookie = 0;
};
HRESULT CreateConnectionsEnum(std::vector<Connection> connections, ComPtr<IEnumConnections>& out) noexcept;

HRESULT CreateConnectionPointsEnum(std::vector<ComPtr<IConnectionPoint>> points,
                                   ComPtr<IEnumConnectionPoints>& out) noexcept;

}  // namespace winlib
