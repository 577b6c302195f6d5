/*
 * Holds one process-wide factory in an atomic and builds the messenger-host plug-in object through
 * it, wrapping the host's strings as automation strings first.
 */
#include "SkypeTarnet.h"

#include <atomic>

#include "BStr.h"

extern "C" const IID IID_ISkypeTarnet = {0x15ba80f6, 0x02d0, 0x47c9, {0xaf, 0x51, 0x45, 0x65, 0xb4, 0x54, 0xe8, 0xb6}};

namespace {
std::atomic<SkypeTarnetFactory> g_factory{nullptr};
}

void SetSkypeTarnetFactory(SkypeTarnetFactory factory) { g_factory.store(factory); }

void InitSkypeTarnet(const wchar_t* hostName, void* hostInterface, ISkypeTarnet** out, const wchar_t* secondString) {
    if (!out) return;
    *out = nullptr;
    // Loaded once for the whole call, so a factory cleared meanwhile does not affect this one.
    SkypeTarnetFactory factory = g_factory.load();
    if (!factory) return;
    winlib::BStr name(hostName ? hostName : L"");
    winlib::BStr second(secondString ? secondString : L"");
    *out = factory(name.Get(), hostInterface, second.Get());
}
