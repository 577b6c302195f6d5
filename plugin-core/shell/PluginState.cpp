#include "PluginState.h"

#include "Trace.h"

namespace plugin_state {
namespace {

struct State {
    std::recursive_mutex attachLock;
    winlib::ComPtr<ISkype> followedAccount;
    std::unique_ptr<IPluginObject> pluginObject;
};

State& TheState() {
    static State state;
    return state;
}

std::mutex g_factoryLock;
PluginObjectFactory g_factory;

}  // namespace

std::recursive_mutex& AttachLock() { return TheState().attachLock; }

winlib::ComPtr<ISkype> FollowedAccount() {
    AttachGuard guard(AttachLock());
    return TheState().followedAccount;
}

winlib::ComPtr<ISkype> ExchangeFollowedAccount(winlib::ComPtr<ISkype> account) {
    AttachGuard guard(AttachLock());
    std::swap(TheState().followedAccount, account);
    return account;
}

bool HasPluginObject() {
    AttachGuard guard(AttachLock());
    return TheState().pluginObject != nullptr;
}

std::unique_ptr<IPluginObject> ExchangePluginObject(std::unique_ptr<IPluginObject> object) {
    AttachGuard guard(AttachLock());
    std::swap(TheState().pluginObject, object);
    return object;
}

void WithPluginObject(const std::function<void(IPluginObject&)>& action) {
    IPluginObject* object;
    {
        AttachGuard guard(AttachLock());
        object = TheState().pluginObject.get();
    }
    if (object) action(*object);
}

}  // namespace plugin_state

void SetPluginObjectFactory(PluginObjectFactory factory) {
    std::lock_guard<std::mutex> guard(plugin_state::g_factoryLock);
    plugin_state::g_factory = std::move(factory);
}

std::unique_ptr<IPluginObject> MakePluginObject(ISkype* account) {
    PluginObjectFactory factory;
    {
        std::lock_guard<std::mutex> guard(plugin_state::g_factoryLock);
        factory = plugin_state::g_factory;
    }
    if (!factory) return nullptr;
    // A factory that throws anyway makes no object; the tray goes on.
    try {
        return factory(account);
    } catch (...) {
        PluginTraceRaw("The plug-in object could not be made");
        return nullptr;
    }
}
