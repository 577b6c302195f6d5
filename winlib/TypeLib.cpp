/*
 * Loads the module's embedded type library at most once, without registering it, and remembers the
 * ITypeInfo of each interface asked for. Everything lives in one function-static Cache guarded by
 * a single mutex, and each public function holds that mutex for its whole lookup. The TypeLib*
 * functions carry out IDispatch members by fetching the interface's type info through
 * GetModuleTypeInfo and passing the call on to it.
 */
#include "TypeLib.h"

#include <mutex>
#include <vector>

#include "ModulePath.h"

namespace winlib {
namespace {

struct Cache {
    std::mutex lock;
    ComPtr<ITypeLib> library;
    std::vector<std::pair<IID, ComPtr<ITypeInfo>>> infos;
};

// A function-local static is constructed on first use, so no call finds the cache before it is
// built.
Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Must be called with cache.lock held; it does work only while the library pointer is still empty.
HRESULT LoadLibraryLocked(Cache& cache) noexcept {
    if (cache.library) return S_OK;
    std::wstring path;
    try {
        path = GetModulePath();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
    return LoadTypeLibEx(path.c_str(), REGKIND_NONE, cache.library.Out());
}

}  // namespace

HRESULT GetModuleTypeLib(ComPtr<ITypeLib>& out) noexcept {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    HRESULT hr = LoadLibraryLocked(cache);
    if (SUCCEEDED(hr)) out = cache.library;
    return hr;
}

HRESULT GetModuleTypeInfo(REFIID iid, ComPtr<ITypeInfo>& out) noexcept {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    // A linear scan over the interfaces already asked for; a first lookup falls through to the
    // library.
    for (const auto& [known, info] : cache.infos)
        if (IsEqualIID(known, iid)) {
            out = info;
            return S_OK;
        }
    HRESULT hr = LoadLibraryLocked(cache);
    if (FAILED(hr)) return hr;
    ComPtr<ITypeInfo> info;
    hr = cache.library->GetTypeInfoOfGuid(iid, info.Out());
    if (FAILED(hr)) return hr;
    // Growing the vector can throw, and the function is noexcept, so a failure here only skips
    // caching.
    try {
        cache.infos.emplace_back(iid, info);
    } catch (...) {
        // Not cached this time; the answer is still good.
    }
    out = std::move(info);
    return S_OK;
}

HRESULT TypeLibGetTypeInfo(REFIID iid, UINT index, ITypeInfo** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Each interface has a single type info, so only index 0 exists.
    if (index != 0) return DISP_E_BADINDEX;
    ComPtr<ITypeInfo> info;
    HRESULT hr = GetModuleTypeInfo(iid, info);
    if (FAILED(hr)) return hr;
    *out = info.Detach();
    return S_OK;
}

HRESULT TypeLibGetIDsOfNames(REFIID iid, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) noexcept {
    // IDispatch requires IID_NULL here; any other value is refused before the library is touched.
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ComPtr<ITypeInfo> info;
    HRESULT hr = GetModuleTypeInfo(iid, info);
    if (FAILED(hr)) return hr;
    return info->GetIDsOfNames(names, count, ids);
}

HRESULT TypeLibInvoke(REFIID iid, void* instance, DISPID member, REFIID riid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argError) noexcept {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ComPtr<ITypeInfo> info;
    HRESULT hr = GetModuleTypeInfo(iid, info);
    if (FAILED(hr)) return hr;
    // ITypeInfo::Invoke calls through instance's vtable, so it must be the object's pointer of
    // interface iid.
    return info->Invoke(instance, member, flags, params, result, exception, argError);
}

}  // namespace winlib
