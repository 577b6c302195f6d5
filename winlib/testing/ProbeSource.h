/*
 * An event source that exposes only IConnectionPointContainer through its ObjectRoot interface
 * table, with one connection point for DIID__IProbeEvents. FirePing and FireFlag build arrays of
 * Variant and pass them to InvokeSinks with dispids 1 and 2. An optional counter records when the
 * object is destroyed.
 */
#pragma once
#include <windows.h>

#include <atomic>
#include <span>
#include <string_view>

#include "ComObject.h"
#include "ConnectionPointContainer.h"
#include "WinlibTest.h"

namespace winlibtest {

// An event source with one connection point, for the test library's
// _IProbeEvents.
class ProbeSource : public winlib::ObjectRoot, public winlib::ConnectionPointContainer {
public:
    // The counter pointer is optional; with null, destruction counts nothing.
    explicit ProbeSource(std::atomic<int>* destroyed = nullptr)
        : ConnectionPointContainer({&DIID__IProbeEvents}), m_destroyed(destroyed) {}
    ~ProbeSource() {
        if (m_destroyed) ++*m_destroyed;
    }
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {winlib::Entry<ProbeSource, IConnectionPointContainer>()};
        return table;
    }
    HRESULT FirePing(std::wstring_view text, long number) {
        // Variant has the layout of VARIANT, so this array can be passed as the event's argument
        // array.
        const winlib::Variant args[] = {winlib::Variant(text), winlib::Variant(number)};
        return PointFor(DIID__IProbeEvents)->InvokeSinks(1, args);
    }
    HRESULT FireFlag(bool on) {
        const winlib::Variant args[] = {winlib::Variant::Bool(on)};
        return PointFor(DIID__IProbeEvents)->InvokeSinks(2, args);
    }

private:
    std::atomic<int>* m_destroyed;
};

}  // namespace winlibtest
