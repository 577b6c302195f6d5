/*
 * Policies that fit SnapshotEnum to three element types, and three factory functions that each
 * pick one. CopyOut gives the caller its own reference to what a held item points at. Clear
 * releases that reference when Next backs out of a failed fetch.
 */
#include "Enumerators.h"

#include "Enumerator.h"

namespace winlib {
namespace {

struct VariantCopyPolicy {
    static HRESULT CopyOut(VARIANT* out, const Variant& item) noexcept { return item.CopyTo(out); }
    static void Clear(VARIANT* out) noexcept { VariantClear(out); }
};

struct ConnectionCopyPolicy {
    // Takes a reference on the sink, if there is one, and copies the cookie; it cannot fail, so a
    // fetch of connections never backs out.
    static HRESULT CopyOut(CONNECTDATA* out, const Connection& item) noexcept {
        out->pUnk = item.sink.Get();
        if (out->pUnk) out->pUnk->AddRef();
        out->dwCookie = item.cookie;
        return S_OK;
    }
    static void Clear(CONNECTDATA* out) noexcept {
        if (out->pUnk) out->pUnk->Release();
        out->pUnk = nullptr;
    }
};

struct PointCopyPolicy {
    static HRESULT CopyOut(IConnectionPoint** out, const ComPtr<IConnectionPoint>& item) noexcept {
        return item.CopyTo(out);
    }
    // Releases a non-null point and nulls the slot.
    static void Clear(IConnectionPoint** out) noexcept {
        if (*out) (*out)->Release();
        *out = nullptr;
    }
};

}  // namespace

HRESULT CreateVariantEnum(std::vector<Variant> values, ComPtr<IEnumVARIANT>& out) noexcept {
    return SnapshotEnum<IEnumVARIANT, VARIANT, Variant, VariantCopyPolicy>::Create(std::move(values), out);
}

HRESULT CreateConnectionsEnum(std::vector<Connection> connections, ComPtr<IEnumConnections>& out) noexcept {
    return SnapshotEnum<IEnumConnections, CONNECTDATA, Connection, ConnectionCopyPolicy>::Create(
        std::move(connections), out);
}

HRESULT CreateConnectionPointsEnum(std::vector<ComPtr<IConnectionPoint>> points,
                                   ComPtr<IEnumConnectionPoints>& out) noexcept {
    return SnapshotEnum<IEnumConnectionPoints, IConnectionPoint*, ComPtr<IConnectionPoint>, PointCopyPolicy>::Create(
        std::move(points), out);
}

}  // namespace winlib
