#include "PluginObjectInstall.h"

#include <memory>

#include "MessengerHostObject.h"
#include "ModulePath.h"
#include "PluginObject.h"
#include "Quennel.h"
#include "SysTrayIcon.h"
#include "Trace.h"
#include "TracingHistoryPort.h"

namespace {

class QuennelObject : public IPluginObject {
public:
    explicit QuennelObject(std::unique_ptr<Quennel> object) : m_object(std::move(object)) {}
    void OpenHistory(const std::vector<std::wstring>& identities) override { m_object->OpenHistory(identities); }

private:
    std::unique_ptr<Quennel> m_object;
};

std::unique_ptr<IPluginObject> MakeQuennel(ISkype* account) {
    // Process-wide, like the standard streams the logs replace.
    static TracingHistoryPort port;
    static PluginLogs logs;
    try {
        QuennelEnvironment environment;
        environment.port = &port;
        environment.moduleFolder = GetModulePath();
        RemoveFileName(environment.moduleFolder);
        environment.onDbLoaded = RequestRecentReload;
        environment.logs = &logs;
        auto object = Quennel::Create(account, environment);
        if (!object) return nullptr;
        return std::make_unique<QuennelObject>(std::move(object));
    } catch (...) {
        PluginTraceRaw("The plug-in object could not be made");
        return nullptr;
    }
}

}  // namespace

void InstallPluginObject() {
    SetPluginObjectFactory(MakeQuennel);
    SetSkypeTarnetFactory(MakeMessengerHostObject);
}
