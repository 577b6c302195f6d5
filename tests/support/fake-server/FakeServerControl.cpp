/*
 * Loads the fake server library, binds every scripting export and resets the fake. Throws
 * std::runtime_error when the library does not load or an export is absent.
 */
#include "FakeServer.h"

#include <stdexcept>

namespace testsupport {
namespace {

template <class F>
void Resolve(HMODULE module, const char* name, F& target) {
    // GetProcAddress returns a generic function pointer, so it is cast through void* to the target
    // type. A null result throws with the export's name in the message.
    target = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!target) throw std::runtime_error(std::string("fake server export missing: ") + name);
}

}  // namespace

std::wstring FakeServer::Path() { return KELVARIN_FAKE_SERVER_PATH; }

FakeServer::FakeServer() {
    m_module = LoadLibraryW(Path().c_str());
    if (!m_module) throw std::runtime_error("the fake server library does not load");
    Resolve(m_module, "FakeServer_Reset", m_reset);
    Resolve(m_module, "FakeServer_AddAccount", m_addAccount);
    Resolve(m_module, "FakeServer_SetAccount", m_setAccount);
    Resolve(m_module, "FakeServer_SetFirstOnline", m_setFirstOnline);
    Resolve(m_module, "FakeServer_SetAttachResult", m_setAttachResult);
    Resolve(m_module, "FakeServer_FailMember", m_failMember);
    Resolve(m_module, "FakeServer_Calls", m_calls);
    Resolve(m_module, "FakeServer_SetProbe", m_setProbe);
    Resolve(m_module, "FakeServer_ProbeViolations", m_probeViolations);
    Resolve(m_module, "FakeServer_SinkCount", m_sinkCount);
    Resolve(m_module, "FakeServer_Fire", m_fire);
    // Resetting last means each new object starts from an empty script, even though the library
    // stays loaded from an earlier object.
    Reset();
}

}  // namespace testsupport
