/*
 * Registers window classes once per process and remembers them by name in a cache guarded by one
 * mutex. RegisterWindowClass fills a WNDCLASSEXW from the traits, or copies the base class for a
 * superclass, then puts in the given procedure and caches the atom together with the default
 * procedure. DefaultProcOfClass maps an atom back to that default procedure for windows that have
 * no linked object.
 */
#include "WindowClass.h"

#include <map>
#include <mutex>
#include <string>

namespace winui {
namespace {

std::mutex g_lock;
// The function-local static is built on first use.
std::map<std::wstring, RegisteredClass>& ClassesByName() {
    static std::map<std::wstring, RegisteredClass> classes;
    return classes;
}

bool FillFromTraits(const WindowClassTraits& traits, WNDCLASSEXW& wc, WNDPROC& defaultProc) {
    if (traits.baseClass) {
        // A null instance finds system and global classes. The base's class fields are kept, apart
        // from the procedure, module and name written below.
        if (!GetClassInfoExW(nullptr, traits.baseClass, &wc)) return false;
        defaultProc = wc.lpfnWndProc;
        return true;
    }
    wc.style = traits.style;
    wc.hbrBackground = traits.background;
    wc.hCursor = traits.cursor ? LoadCursorW(nullptr, traits.cursor) : nullptr;
    wc.hIcon = traits.icon;
    wc.hIconSm = traits.smallIcon;
    defaultProc = DefWindowProcW;
    return true;
}

}  // namespace

RegisteredClass RegisterWindowClass(const WindowClassTraits& traits, WNDPROC proc, HINSTANCE module) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto& classes = ClassesByName();
    auto found = classes.find(traits.name);
    // The cache is keyed by name alone: a later call with other traits or another procedure gets
    // the first record.
    if (found != classes.end()) return found->second;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    RegisteredClass registered;
    if (!FillFromTraits(traits, wc, registered.defaultProc)) return {};
    wc.lpfnWndProc = proc;
    wc.hInstance = module;
    wc.lpszClassName = traits.name;
    wc.lpszMenuName = nullptr;
    registered.atom = RegisterClassExW(&wc);
    if (!registered.atom && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        // Left behind by an earlier load of this module: its procedure may be
        // gone, so register ours again.
        UnregisterClassW(traits.name, module);
        registered.atom = RegisterClassExW(&wc);
    }
    if (!registered.atom) return {};
    // Caching only after a successful registration lets a refused class be tried again.
    classes.emplace(traits.name, registered);
    return registered;
}

bool UnregisterWindowClass(const wchar_t* name, HINSTANCE module) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto& classes = ClassesByName();
    auto found = classes.find(name);
    if (found == classes.end()) return false;
    // The system refuses while a window of the class exists; the cache entry then stays, so a
    // later Create reuses it.
    if (!UnregisterClassW(name, module)) return false;
    classes.erase(found);
    return true;
}

WNDPROC DefaultProcOfClass(ATOM atom) {
    std::lock_guard<std::mutex> guard(g_lock);
    // A linear scan over the cache; a class that was not registered here falls through to
    // DefWindowProcW.
    for (const auto& [name, registered] : ClassesByName())
        if (registered.atom == atom) return registered.defaultProc;
    return DefWindowProcW;
}

}  // namespace winui
