/*
 * Creates one connection point per listed event interface and answers lookups by a linear search
 * over them; enumeration returns every point in construction order.
 */
#include "ConnectionPointContainer.h"

#include "Enumerators.h"
#include "Guard.h"

namespace winlib {

ConnectionPointContainer::ConnectionPointContainer(std::initializer_list<const IID*> eventInterfaces) {
    // Each point is built with a reference to *this, so its AddRef and Release land on this
    // object; an IID listed twice yields two points, and PointFor finds the first.
    for (const IID* iid : eventInterfaces) m_points.push_back(std::make_unique<ConnectionPoint>(*this, *iid));
}

ConnectionPoint* ConnectionPointContainer::PointFor(REFIID eventInterface) const noexcept {
    for (const auto& point : m_points)
        if (IsEqualIID(point->EventInterface(), eventInterface)) return point.get();
    return nullptr;
}

STDMETHODIMP ConnectionPointContainer::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ConnectionPoint* point = PointFor(iid);
    if (!point) return CONNECT_E_NOCONNECTION;
    // Through the point, this AddRef lands on the container.
    point->AddRef();
    *out = point;
    return S_OK;
}

STDMETHODIMP ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::vector<ComPtr<IConnectionPoint>> points;
    HRESULT hr = Guarded([&] {
        // ComPtr's pointer constructor takes one reference per point, which the enumerator then
        // owns.
        for (const auto& point : m_points) points.emplace_back(point.get());
        return S_OK;
    });
    if (FAILED(hr)) return hr;
    ComPtr<IEnumConnectionPoints> enumerator;
    hr = CreateConnectionPointsEnum(std::move(points), enumerator);
    if (FAILED(hr)) return hr;
    *out = enumerator.Detach();
    return S_OK;
}

}  // namespace winlib
