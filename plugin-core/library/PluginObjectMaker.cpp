/*
 * Builds an attached account's plug-in object: a ViewerHistoryPort over the given window gets
 * services made from its names, a Quennel is created from an environment pointing at that port,
 * and the port then loads its caches. QuennelObject owns both and forwards OpenHistory and
 * CloseHistory to the Quennel.
 */
#include "PluginObjectMaker.h"

#include "ModulePath.h"
#include "Quennel.h"
#include "Trace.h"
#include "ViewerHistoryPort.h"
#include "ViewerServices.h"

namespace {

class QuennelObject : public IPluginObject {
public:
    QuennelObject(std::unique_ptr<ViewerHistoryPort> port, std::unique_ptr<Quennel> object)
        : m_port(std::move(port)), m_object(std::move(object)) {}
    void OpenHistory(const std::vector<std::wstring>& identities) override { m_object->OpenHistory(identities); }
    void CloseHistory() override { m_object->CloseHistory(); }

private:
    // Declared first, so it goes last: the object's sink closes the window
    // through it, and the window shows its caches until then.
    std::unique_ptr<ViewerHistoryPort> m_port;
    std::unique_ptr<Quennel> m_object;
};

}  // namespace

std::unique_ptr<IPluginObject> MakePluginObjectWithPort(ISkype* account, const PluginObjectParts& parts) {
    // No window means no port, so the call returns null before making anything.
    if (!parts.window) return nullptr;
    try {
        auto port = std::make_unique<ViewerHistoryPort>(account, *parts.window);
        port->SetServices(MakeViewerServices(port->Names()));
        QuennelEnvironment environment;
        environment.port = port.get();
        environment.moduleFolder = parts.moduleFolder;
        // An empty folder falls back to the folder of this module's file.
        if (environment.moduleFolder.empty()) {
            environment.moduleFolder = GetModulePath();
            RemoveFileName(environment.moduleFolder);
        }
        environment.onDbLoaded = parts.onDbLoaded;
        environment.logs = parts.logs;
        environment.notices = parts.notices;
        auto object = Quennel::Create(account, environment);
        // On failure the port made above is destroyed with the scope and null is returned.
        if (!object) return nullptr;
        // The store is open now (when the account is attached).
        port->LoadCaches();
        return std::make_unique<QuennelObject>(std::move(port), std::move(object));
    } catch (...) {
        PluginTraceRaw("The plug-in object could not be made");
        return nullptr;
    }
}
