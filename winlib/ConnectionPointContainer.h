#pragma once
#include <windows.h>
#include <ocidl.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "ConnectionPoint.h"

namespace winlib {

// Base of an object that offers connection points, one per event
// interface named at construction.
class ConnectionPointContainer : public IConnectionPointContainer {
public:
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

    // The connection point for an event interface, null when there is none.
    ConnectionPoint* PointFor(REFIID eventInterface) const noexcept;

protected:
    explicit ConnectionPointContainer(std::initializer_list<const IID*> eventInterfaces);
    ~ConnectionPointContainer() = default;

private:
    std::vector<std::unique_ptr<ConnectionPoint>> m_points;
};

}  // namespace winlib
