/*
 * Calls every member of a dual interface with harmless arguments, guided by the program's embedded
 * type library. CallEveryMember takes the vtable side of the interface's type info and queries the
 * object for the interface and for IDispatch. For each function description that is not skipped,
 * it calls the member twice. CallThroughVtable builds one variant per parameter and calls the slot
 * by its offset with DispCallFunc. CallThroughDispatch builds reversed DISPPARAMS for Invoke.
 * Resolve maps user-defined parameter types to what both paths pass, and FuncDesc returns each
 * description it fetched.
 */
#include "MemberSweep.h"

#include <array>
#include <memory>

#include "BStr.h"
#include "ComPtr.h"
#include "TypeLib.h"
#include "Variant.h"

namespace modeltest {
namespace {

using winlib::ComPtr;

// Room for whatever an out-parameter may receive.
struct Scratch {
    // Each out-parameter gets its own zeroed, 16-aligned block to write into.
    alignas(16) std::array<unsigned char, 64> bytes{};
};

// Owns one FUNCDESC taken with GetFuncDesc and hands it back with ReleaseFuncDesc. When
// GetFuncDesc fails it holds null and tests false, so that index is skipped. Copying is deleted so
// the description is released once.
class FuncDesc {
public:
    FuncDesc(ITypeInfo* info, UINT index) : m_info(info) {
        if (FAILED(info->GetFuncDesc(index, &m_desc))) m_desc = nullptr;
    }
    ~FuncDesc() {
        if (m_desc) m_info->ReleaseFuncDesc(m_desc);
    }
    FuncDesc(const FuncDesc&) = delete;
    FuncDesc& operator=(const FuncDesc&) = delete;
    const FUNCDESC* operator->() const { return m_desc; }
    explicit operator bool() const { return m_desc != nullptr; }

private:
    ITypeInfo* m_info;
    FUNCDESC* m_desc = nullptr;
};

// The base type of a user-defined type: an enumeration is a 4-byte integer,
// an interface stays an interface.
VARTYPE Resolve(ITypeInfo* info, const TYPEDESC& type) {
    if (type.vt != VT_USERDEFINED) return type.vt;
    ComPtr<ITypeInfo> referenced;
    // A reference that can't be followed, or whose attributes can't be read, counts as a 4-byte
    // integer.
    if (FAILED(info->GetRefTypeInfo(type.hreftype, referenced.Out()))) return VT_I4;
    TYPEATTR* attributes = nullptr;
    if (FAILED(referenced->GetTypeAttr(&attributes))) return VT_I4;
    VARTYPE resolved = VT_I4;
    // An alias resolves to the type it names, recursively; an enumeration and any other kind keep
    // VT_I4.
    if (attributes->typekind == TKIND_ALIAS) resolved = Resolve(referenced.Get(), attributes->tdescAlias);
    // Interfaces and dispinterfaces become VT_DISPATCH, so both callers pass a null object for
    // them.
    if (attributes->typekind == TKIND_DISPATCH || attributes->typekind == TKIND_INTERFACE) resolved = VT_DISPATCH;
    referenced->ReleaseTypeAttr(attributes);
    return resolved;
}

// Every argument goes as an 8-byte VT_UI8 holding zero, a scratch pointer or the empty BSTR.
// Floats and doubles are the exception: they travel as VT_R4 or VT_R8 so that DispCallFunc passes
// them as floating values.
HRESULT CallThroughVtable(IUnknown* instance, ITypeInfo* info, const FUNCDESC& desc) {
    const auto count = static_cast<std::size_t>(desc.cParams);
    std::vector<Scratch> scratch(count);
    std::vector<winlib::Variant> values(count);
    std::vector<VARTYPE> types(count, VT_UI8);
    std::vector<VARIANTARG*> pointers(count);
    // One empty BSTR serves every text argument and lives until the call returns.
    winlib::BStr empty(L"");
    for (std::size_t i = 0; i < count; ++i) {
        const ELEMDESC& element = desc.lprgelemdescParam[i];
        const bool out = (element.paramdesc.wParamFlags & PARAMFLAG_FOUT) != 0;
        VARIANT& value = values[i];
        value.vt = VT_UI8;
        value.ullVal = 0;
        switch (Resolve(info, element.tdesc)) {
            case VT_PTR:  // an out-parameter gets room, an object passed in is null
                if (out) value.ullVal = reinterpret_cast<ULONGLONG>(scratch[i].bytes.data());
                break;
            case VT_BSTR: value.ullVal = reinterpret_cast<ULONGLONG>(empty.Get()); break;
            case VT_R4: types[i] = VT_R4; value.vt = VT_R4; value.fltVal = 0; break;
            case VT_R8:
            case VT_DATE: types[i] = VT_R8; value.vt = VT_R8; value.dblVal = 0; break;
            default: break;  // integers, enumerations, booleans, null objects
        }
        pointers[i] = &value;
    }
    VARIANT result;
    VariantInit(&result);
    // The VT_ERROR return type makes DispCallFunc store the member's HRESULT in result.scode; a
    // failure of DispCallFunc itself is returned instead.
    const HRESULT hr = DispCallFunc(instance, desc.oVft, CC_STDCALL, VT_ERROR, static_cast<UINT>(count),
                                    types.data(), pointers.data(), &result);
    return FAILED(hr) ? hr : result.scode;
}

HRESULT CallThroughDispatch(IDispatch* dispatch, ITypeInfo* info, const FUNCDESC& desc) {
    // Arguments travel in reverse order; the retval parameter is not passed.
    std::vector<winlib::Variant> arguments;
    // Walks the parameters from last to first, because DISPPARAMS holds arguments in reverse
    // order.
    for (SHORT i = desc.cParams; i-- > 0;) {
        const ELEMDESC& element = desc.lprgelemdescParam[i];
        // The retval parameter becomes Invoke's result, not an argument.
        if (element.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) continue;
        winlib::Variant value;
        switch (Resolve(info, element.tdesc)) {
            case VT_BSTR: value = winlib::Variant(std::wstring_view(L"")); break;
            case VT_BOOL: value = winlib::Variant::Bool(false); break;
            case VT_PTR:
            case VT_DISPATCH: value = winlib::Variant(static_cast<IDispatch*>(nullptr)); break;
            case VT_R8:
            case VT_DATE: value.vt = VT_R8; value.dblVal = 0; break;
            default: value = winlib::Variant(0L); break;
        }
        arguments.push_back(std::move(value));
    }
    // A property put must name its value argument DISPID_PROPERTYPUT, or Invoke refuses it.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
    const bool put = desc.invkind == INVOKE_PROPERTYPUT || desc.invkind == INVOKE_PROPERTYPUTREF;
    if (put) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    winlib::Variant result;
    EXCEPINFO exception{};
    UINT argError = 0;
    // A put asks for no result variant.
    HRESULT hr = dispatch->Invoke(desc.memid, IID_NULL, LOCALE_USER_DEFAULT, static_cast<WORD>(desc.invkind),
                                  &params, put ? nullptr : &result, &exception, &argError);
    // A member that fails through Invoke may report its code only in EXCEPINFO. That code replaces
    // DISP_E_EXCEPTION so both paths can be compared directly.
    if (hr == DISP_E_EXCEPTION && FAILED(exception.scode)) hr = exception.scode;
    // Frees the strings Invoke may have filled in; SysFreeString ignores a null string.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

// The vtable side of a dual interface's type information.
ComPtr<ITypeInfo> InterfaceSide(ITypeInfo* info) {
    ComPtr<ITypeInfo> side(info);
    HREFTYPE reference = 0;
    // Index -1 asks a dual dispinterface for its paired vtable interface; without one, the given
    // info is kept.
    if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference))) {
        ComPtr<ITypeInfo> vtableSide;
        if (SUCCEEDED(info->GetRefTypeInfo(reference, vtableSide.Out()))) side = vtableSide;
    }
    return side;
}

}  // namespace

const wchar_t* KindName(INVOKEKIND kind) {
    switch (kind) {
        case INVOKE_PROPERTYGET: return L"get";
        case INVOKE_PROPERTYPUT: return L"put";
        case INVOKE_PROPERTYPUTREF: return L"putref";
        default: return L"method";
    }
}

std::vector<MemberAnswer> CallEveryMember(IUnknown* object, REFIID iid,
                                          bool (*skip)(const std::wstring& name, INVOKEKIND kind)) {
    std::vector<MemberAnswer> answers;
    ComPtr<ITypeInfo> library;
    // Without type information or without either interface, the list comes back empty.
    if (FAILED(winlib::GetModuleTypeInfo(iid, library))) return answers;
    const ComPtr<ITypeInfo> info = InterfaceSide(library.Get());
    ComPtr<IUnknown> instance;
    ComPtr<IDispatch> dispatch;
    if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(instance.Out()))) ||
        FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Out()))))
        return answers;
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes))) return answers;
    // Only the function count is needed, so the attributes are released at once.
    const WORD functions = attributes->cFuncs;
    info->ReleaseTypeAttr(attributes);
    for (UINT index = 0; index < functions; ++index) {
        FuncDesc desc(info.Get(), index);
        if (!desc) continue;
        BSTR rawName = nullptr;
        UINT names = 0;
        // Asks only for the member's own name, not for its parameters' names.
        info->GetNames(desc->memid, &rawName, 1, &names);
        const std::wstring name = rawName ? rawName : L"";
        SysFreeString(rawName);
        // When GetNames failed, skip sees an empty name.
        if (skip && skip(name, desc->invkind)) continue;
        const FUNCDESC& function = *desc.operator->();
        // Braced initialisers are evaluated in order, so the vtable call always runs before the
        // Invoke call on the same object.
        answers.push_back({name, function.invkind, function.memid,
                           CallThroughVtable(instance.Get(), info.Get(), function),
                           CallThroughDispatch(dispatch.Get(), info.Get(), function)});
    }
    return answers;
}

}  // namespace modeltest
