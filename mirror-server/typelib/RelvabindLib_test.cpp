/*
 * Loads the RelvabindLib type library twice, from the resource embedded in the test executable and
 * from the generated file, and compares it with the tables in RelvabindLibContract.h. SetUp sorts
 * every type description by kind into name lists. Each test then finds types by GUID, as a client
 * would, and renders members as "<kind> <name> <DISPID>" plus parameter and result types to
 * compare with the contract's strings. Small owner classes release each interface, attribute block
 * and function description the library hands out. Two further tests check the header's identifiers
 * and the resource's ID and language.
 */
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RelvabindLib.h"
#include "RelvabindLibContract.h"

using namespace relvabind_contract;

namespace {

// ---- small owners for what the type library hands out

template <typename T>
class Com {
public:
    Com() = default;
    ~Com() { Reset(); }
    // Copying is refused so each held reference is released exactly once.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    // Releases the current pointer before handing out its slot, so one owner can be filled again
    // without keeping an earlier reference.
    T** Out() { Reset(); return &m_p; }
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    void Reset() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }
    T* m_p = nullptr;
};

class TypeAttr {
public:
    // A failure of GetTypeAttr is reported by a non-fatal check and leaves the block null; the
    // destructor releases only a block it obtained.
    explicit TypeAttr(ITypeInfo* info) : m_info(info) { EXPECT_HRESULT_SUCCEEDED(info->GetTypeAttr(&m_attr)); }
    ~TypeAttr() { if (m_attr) m_info->ReleaseTypeAttr(m_attr); }
    TypeAttr(const TypeAttr&) = delete;
    TypeAttr& operator=(const TypeAttr&) = delete;
    const TYPEATTR* operator->() const { return m_attr; }

private:
    ITypeInfo* m_info;
    TYPEATTR* m_attr = nullptr;
};

class FuncDesc {
public:
    // A failed GetFuncDesc leaves the pointer null, which operator bool lets Render detect.
    FuncDesc(ITypeInfo* info, UINT index) : m_info(info) { EXPECT_HRESULT_SUCCEEDED(info->GetFuncDesc(index, &m_desc)); }
    ~FuncDesc() { if (m_desc) m_info->ReleaseFuncDesc(m_desc); }
    FuncDesc(const FuncDesc&) = delete;
    FuncDesc& operator=(const FuncDesc&) = delete;
    explicit operator bool() const { return m_desc != nullptr; }
    const FUNCDESC* operator->() const { return m_desc; }

private:
    ITypeInfo* m_info;
    FUNCDESC* m_desc = nullptr;
};

std::string Narrow(const wchar_t* text) {
    std::string out;
    // Drops each character's high byte; a null pointer gives an empty string.
    for (; text && *text; ++text) out += static_cast<char>(*text);  // the library's names are ASCII
    return out;
}

std::string TakeBstr(BSTR text) {
    std::string out = Narrow(text);
    // Frees the BSTR after copying, so the caller owns nothing afterwards.
    SysFreeString(text);
    return out;
}

std::string GuidText(const GUID& guid) {
    // A GUID in braces is 38 characters, so 40 leaves room for the terminator; the brace form
    // matches the contract strings.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return Narrow(text);
}

std::string NameOf(ITypeInfo* info, MEMBERID member = MEMBERID_NIL) {
    BSTR name = nullptr;
    // MEMBERID_NIL asks for the type's own name. A failure shows up as "?" in the compared text
    // instead of stopping the test.
    if (FAILED(info->GetDocumentation(member, &name, nullptr, nullptr, nullptr))) return "?";
    return TakeBstr(name);
}

// ---- rendering a member the way the contract writes it

std::string TypeText(ITypeInfo* info, const TYPEDESC& type) {
    // Pointer and array types recurse on their element type: a pointer to BSTR renders "BSTR*",
    // and a SAFEARRAY of BSTR renders "SAFEARRAY(BSTR)".
    switch (type.vt) {
    case VT_PTR: return TypeText(info, *type.lptdesc) + "*";
    case VT_SAFEARRAY: return "SAFEARRAY(" + TypeText(info, *type.lptdesc) + ")";
    case VT_USERDEFINED: {
        Com<ITypeInfo> referenced;
        // A user-defined type is rendered as the name of the type it refers to, such as an
        // interface or an enumeration.
        if (FAILED(info->GetRefTypeInfo(type.hreftype, referenced.Out()))) return "?";
        return NameOf(referenced.Get());
    }
    case VT_I4: return "long";
    case VT_INT: return "int";
    case VT_I8: return "hyper";
    case VT_UI8: return "unsigned __int64";
    case VT_BSTR: return "BSTR";
    case VT_DATE: return "DATE";
    case VT_BOOL: return "VARIANT_BOOL";
    // The library stores IUnknown* and IDispatch* without a pointer level.
    case VT_UNKNOWN: return "IUnknown*";
    case VT_DISPATCH: return "IDispatch*";
    case VT_VARIANT: return "VARIANT";
    case VT_HRESULT: return "HRESULT";
    case VT_VOID: return "void";
    // Any other variant type shows its number, so an unexpected type makes the comparison fail
    // with a readable line.
    default: return "vt" + std::to_string(type.vt);
    }
}

std::string DefaultText(const PARAMDESC& param) {
    VARIANT value;
    VariantInit(&value);
    // The conversion works on a copy, so the library's own default value is not changed in place.
    VariantCopy(&value, &param.pparamdescex->varDefaultValue);
    const bool quoted = value.vt == VT_BSTR;
    std::string text = "?";
    // The invariant locale makes numbers render the same on every machine. String defaults are
    // quoted, so L"" renders as two quote marks.
    if (SUCCEEDED(VariantChangeTypeEx(&value, &value, LOCALE_INVARIANT, 0, VT_BSTR))) text = Narrow(value.bstrVal);
    VariantClear(&value);
    return quoted ? "\"" + text + "\"" : text;
}

const char* KindText(INVOKEKIND kind) {
    switch (kind) {
    case INVOKE_FUNC: return "method";
    case INVOKE_PROPERTYGET: return "get";
    case INVOKE_PROPERTYPUT: return "put";
    case INVOKE_PROPERTYPUTREF: return "putref";
    }
    return "?";
}

struct Rendered {
    std::string head;  // "<kind> <name> <DISPID>"
    std::string full;  // with parameter and result types
    SHORT vtableOffset;
    std::string returns;  // HRESULT for interface members, void for dispinterface methods
};

Rendered Render(ITypeInfo* info, UINT index) {
    FuncDesc func(info, index);
    // The defaults of "?" and offset -1 make a missing function description fail every comparison.
    Rendered out{"?", "?", -1, "?"};
    if (!func) return out;
    out.head = std::string(KindText(func->invkind)) + " " + NameOf(info, func->memid) + " " +
               std::to_string(func->memid);
    out.vtableOffset = func->oVft;
    out.returns = TypeText(info, func->elemdescFunc.tdesc);
    std::string params;
    std::string result;
    for (SHORT i = 0; i < func->cParams; ++i) {
        const ELEMDESC& param = func->lprgelemdescParam[i];
        // The [out, retval] parameter is a pointer: its pointee type becomes the "-> type" suffix
        // and is not listed as a parameter. Example: a property get with DISPID 3 and a BSTR*
        // retval renders "get Name 3 -> BSTR".
        if (param.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) {
            result = TypeText(info, *param.tdesc.lptdesc);
            continue;
        }
        std::string text = TypeText(info, param.tdesc);
        // Example: a long parameter with default 0 renders "long=0".
        if (param.paramdesc.wParamFlags & PARAMFLAG_FHASDEFAULT) text += "=" + DefaultText(param.paramdesc);
        params += (params.empty() ? "" : ", ") + text;
    }
    out.full = out.head;
    if (!params.empty()) out.full += " (" + params + ")";
    if (!result.empty()) out.full += " -> " + result;
    return out;
}

// "<kind> <name> <DISPID>": the first three words of a contract line.
std::string HeadOf(const std::string& line) {
    // Each pass finds the next space after the previous one. For "get Name 3 -> BSTR" the third
    // space is at index 10, giving "get Name 3". With fewer than three spaces end becomes npos and
    // the whole line is kept.
    size_t end = 0;
    for (int word = 0; word < 3 && end != std::string::npos; ++word) end = line.find(' ', end + (word ? 1 : 0));
    return line.substr(0, end);
}

// ---- where the library comes from

std::wstring OwnPath() {
    wchar_t path[MAX_PATH] = {};
    // The running test executable's path; the embedded copy of the library is read from its
    // resources.
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

enum class Source { EmbeddedResource, GeneratedFile };

class RelvabindTypeLib : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override {
        // The generated copy is the file named by KELVARIN_RELVABIND_TLB_PATH. REGKIND_NONE loads
        // the library without registering it.
        const std::wstring path = GetParam() == Source::EmbeddedResource ? OwnPath() : KELVARIN_RELVABIND_TLB_PATH;
        ASSERT_HRESULT_SUCCEEDED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, m_lib.Out()));
        for (UINT i = 0; i < m_lib->GetTypeInfoCount(); ++i) {
            TYPEKIND kind;
            ASSERT_HRESULT_SUCCEEDED(m_lib->GetTypeInfoType(i, &kind));
            Com<ITypeInfo> info;
            ASSERT_HRESULT_SUCCEEDED(m_lib->GetTypeInfo(i, info.Out()));
            const std::string name = NameOf(info.Get());
            if (kind == TKIND_DISPATCH) {
                // A dual interface is listed as its dispatch side, flagged TYPEFLAG_FDUAL.
                // Dispatch types without the flag are the event dispinterfaces.
                TypeAttr attr(info.Get());
                (attr->wTypeFlags & TYPEFLAG_FDUAL ? m_dual : m_dispinterfaces).push_back(name);
            } else if (kind == TKIND_ENUM) {
                m_enums.push_back(name);
            } else if (kind == TKIND_COCLASS) {
                m_coclasses.push_back(name);
            } else if (kind == TKIND_ALIAS) {
                m_aliases.push_back(name);
            } else {
                // Any other kind lands here, and HoldsEveryTypeOnceInTheOrderOfEachKind requires
                // this list to stay empty.
                m_others.push_back(name);
            }
        }
    }

    // The type description with that GUID, found the way a client finds it.
    void Find(const char* guidText, Com<ITypeInfo>& info) {
        GUID guid;
        std::wstring wide(guidText, guidText + strlen(guidText));
        ASSERT_HRESULT_SUCCEEDED(CLSIDFromString(wide.c_str(), &guid)) << guidText;
        // Fatal checks in a helper only leave the helper, which is why callers wrap Find in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_HRESULT_SUCCEEDED(m_lib->GetTypeInfoOfGuid(guid, info.Out())) << guidText;
    }

    Com<ITypeLib> m_lib;
    std::vector<std::string> m_dual, m_dispinterfaces, m_enums, m_coclasses, m_aliases, m_others;
};

template <typename Table>
std::vector<std::string> NamesOf(const Table& table) {
    std::vector<std::string> names;
    // Order is kept, so comparing with the fixture's lists checks order as well as membership.
    for (const auto& entry : table) names.push_back(entry.name);
    return names;
}

// ---- the checks

TEST_P(RelvabindTypeLib, CarriesTheLibraryIdentity) {
    TLIBATTR* attr = nullptr;
    ASSERT_HRESULT_SUCCEEDED(m_lib->GetLibAttr(&attr));
    EXPECT_EQ(GuidText(attr->guid), "{CEFE5E00-0C60-49E8-A6F7-F582EEFCB37A}");
    // The lcid 0x409 is US English; SYS_WIN64 marks a library described for 64-bit code.
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    EXPECT_EQ(attr->lcid, 0x409u);
    EXPECT_EQ(attr->syskind, SYS_WIN64);
    m_lib->ReleaseTLibAttr(attr);

    BSTR name = nullptr;
    // Index -1 asks for the library's own name rather than a type's.
    ASSERT_HRESULT_SUCCEEDED(m_lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr));
    EXPECT_EQ(TakeBstr(name), "RelvabindLib");
}

TEST_P(RelvabindTypeLib, HoldsEveryTypeOnceInTheOrderOfEachKind) {
    // The expected counts are 35 dual interfaces, 2 event dispinterfaces, 33 enumerations, 27
    // coclasses and 1 alias, which make 98.
    EXPECT_EQ(m_lib->GetTypeInfoCount(), 98u);
    EXPECT_EQ(m_dual, NamesOf(kInterfaces));
    EXPECT_EQ(m_dispinterfaces, NamesOf(kEventInterfaces));
    EXPECT_EQ(m_enums, NamesOf(kEnums));
    EXPECT_EQ(m_coclasses, NamesOf(kCoclasses));
    EXPECT_EQ(m_aliases, std::vector<std::string>{"ULONG_PTR"});
    EXPECT_TRUE(m_others.empty());
}

TEST_P(RelvabindTypeLib, DualInterfacesMatchTheContract) {
    for (const InterfaceContract& expected : kInterfaces) {
        SCOPED_TRACE(expected.name);
        Com<ITypeInfo> dispatchSide;
        ASSERT_NO_FATAL_FAILURE(Find(expected.iid, dispatchSide));
        EXPECT_EQ(NameOf(dispatchSide.Get()), expected.name);

        // The vtable side: flags, then members in vtable order after IDispatch.
        HREFTYPE vtableRef;
        // Index -1 on a dual interface's dispatch side yields its vtable side, which carries the
        // interface flags and the members in vtable order.
        ASSERT_HRESULT_SUCCEEDED(dispatchSide->GetRefTypeOfImplType(-1, &vtableRef));
        Com<ITypeInfo> vtableSide;
        ASSERT_HRESULT_SUCCEEDED(dispatchSide->GetRefTypeInfo(vtableRef, vtableSide.Out()));
        TypeAttr attr(vtableSide.Get());
        EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
        const WORD flags = attr->wTypeFlags;
        EXPECT_TRUE(flags & TYPEFLAG_FDUAL);
        EXPECT_TRUE(flags & TYPEFLAG_FOLEAUTOMATION);
        EXPECT_TRUE(flags & TYPEFLAG_FDISPATCHABLE);
        EXPECT_EQ((flags & TYPEFLAG_FNONEXTENSIBLE) != 0, !expected.extensible);
        EXPECT_EQ((flags & TYPEFLAG_FHIDDEN) != 0, expected.hidden);

        HREFTYPE baseRef;
        ASSERT_HRESULT_SUCCEEDED(vtableSide->GetRefTypeOfImplType(0, &baseRef));
        Com<ITypeInfo> base;
        ASSERT_HRESULT_SUCCEEDED(vtableSide->GetRefTypeInfo(baseRef, base.Out()));
        EXPECT_EQ(NameOf(base.Get()), "IDispatch");

        ASSERT_EQ(static_cast<size_t>(attr->cFuncs), expected.members.size());
        for (size_t i = 0; i < expected.members.size(); ++i) {
            const Rendered actual = Render(vtableSide.Get(), static_cast<UINT>(i));
            const std::string line = expected.members[i];
            // Untyped contracts fix only kind, name and DISPID, so only the rendered head is
            // compared, against the contract line's first three words.
            EXPECT_EQ(expected.typed ? actual.full : actual.head, expected.typed ? line : HeadOf(line));
            // The 3 IUnknown and 4 IDispatch methods take slots 0 to 6, so member i sits in slot 7
            // + i. With 8-byte pointers the first member's offset is 56.
            EXPECT_EQ(actual.vtableOffset, static_cast<SHORT>((7 + i) * sizeof(void*))) << line;
            EXPECT_EQ(actual.returns, "HRESULT") << line;
        }

        // IDispatch is answered from the dispatch side: the same members by DISPID.
        TypeAttr dispatchAttr(dispatchSide.Get());
        std::vector<std::string> heads;
        for (UINT i = 0; i < dispatchAttr->cFuncs; ++i) {
            const Rendered actual = Render(dispatchSide.Get(), i);
            FuncDesc func(dispatchSide.Get(), i);
            // The dispatch side also lists the inherited methods, flagged restricted. Skipping
            // them leaves the interface's own members, which must keep the contract's order.
            if (func && (func->wFuncFlags & FUNCFLAG_FRESTRICTED)) continue;  // IUnknown and IDispatch
            heads.push_back(actual.head);
        }
        std::vector<std::string> expectedHeads;
        for (const char* line : expected.members) expectedHeads.push_back(HeadOf(line));
        EXPECT_EQ(heads, expectedHeads);
    }
}

TEST_P(RelvabindTypeLib, EventInterfacesAreDispinterfacesWithTheirDispids) {
    for (const InterfaceContract& expected : kEventInterfaces) {
        SCOPED_TRACE(expected.name);
        Com<ITypeInfo> info;
        ASSERT_NO_FATAL_FAILURE(Find(expected.iid, info));
        EXPECT_EQ(NameOf(info.Get()), expected.name);
        TypeAttr attr(info.Get());
        EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
        // Equality rejects any further flag, dual or hidden among them.
        EXPECT_EQ(attr->wTypeFlags, TYPEFLAG_FDISPATCHABLE);
        std::vector<std::string> actual;
        for (UINT i = 0; i < attr->cFuncs; ++i) {
            const Rendered member = Render(info.Get(), i);
            // Event methods are described with a void result, unlike the HRESULT of interface
            // members.
            EXPECT_EQ(member.returns, "void") << member.head;
            actual.push_back(member.full);
        }
        EXPECT_EQ(actual, std::vector<std::string>(expected.members.begin(), expected.members.end()));
    }
}

TEST_P(RelvabindTypeLib, EnumerationsHoldTheirValuesInOrder) {
    for (const EnumContract& expected : kEnums) {
        SCOPED_TRACE(expected.name);
        Com<ITypeInfo> info;
        ASSERT_NO_FATAL_FAILURE(Find(expected.guid, info));
        EXPECT_EQ(NameOf(info.Get()), expected.name);
        TypeAttr attr(info.Get());
        EXPECT_EQ(attr->typekind, TKIND_ENUM);
        ASSERT_EQ(static_cast<size_t>(attr->cVars), expected.values.size());
        for (UINT i = 0; i < attr->cVars; ++i) {
            VARDESC* var = nullptr;
            ASSERT_HRESULT_SUCCEEDED(info->GetVarDesc(i, &var));
            EXPECT_EQ(NameOf(info.Get(), var->memid), expected.values[i].name);
            ASSERT_EQ(var->varkind, VAR_CONST);
            VARIANT value;
            VariantInit(&value);
            // Converting into a separate VARIANT leaves the description's value untouched. VT_I4
            // lets each constant compare with the contract's long whatever type it was stored as.
            EXPECT_HRESULT_SUCCEEDED(VariantChangeType(&value, var->lpvarValue, 0, VT_I4));
            EXPECT_EQ(value.lVal, expected.values[i].value) << expected.values[i].name;
            info->ReleaseVarDesc(var);
        }
    }
}

// DbCash carries a pointer: the alias must be as wide as a pointer on this
// platform, or the account's cache would be cut to 32 bits.
TEST_P(RelvabindTypeLib, TheCachePointerAliasIsPointerSized) {
    for (UINT i = 0; i < m_lib->GetTypeInfoCount(); ++i) {
        Com<ITypeInfo> info;
        ASSERT_HRESULT_SUCCEEDED(m_lib->GetTypeInfo(i, info.Out()));
        if (NameOf(info.Get()) != "ULONG_PTR") continue;
        TypeAttr attr(info.Get());
        ASSERT_EQ(attr->typekind, TKIND_ALIAS);
        // An 8-byte unsigned alias equals sizeof(void*) only with 64-bit pointers, the same
        // platform CarriesTheLibraryIdentity requires.
        EXPECT_EQ(attr->tdescAlias.vt, VT_UI8);
        EXPECT_EQ(attr->cbSizeInstance, sizeof(void*));
        // The first type named ULONG_PTR decides the test; reaching the loop's end means the
        // library has none.
        return;
    }
    FAIL() << "no alias ULONG_PTR";
}

TEST_P(RelvabindTypeLib, CoclassesListTheirInterfaces) {
    for (const CoclassContract& expected : kCoclasses) {
        SCOPED_TRACE(expected.name);
        Com<ITypeInfo> info;
        ASSERT_NO_FATAL_FAILURE(Find(expected.clsid, info));
        EXPECT_EQ(NameOf(info.Get()), expected.name);
        TypeAttr attr(info.Get());
        EXPECT_EQ(attr->typekind, TKIND_COCLASS);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
        std::vector<std::string> actual;
        for (UINT i = 0; i < attr->cImplTypes; ++i) {
            HREFTYPE ref;
            ASSERT_HRESULT_SUCCEEDED(info->GetRefTypeOfImplType(i, &ref));
            Com<ITypeInfo> implemented;
            ASSERT_HRESULT_SUCCEEDED(info->GetRefTypeInfo(ref, implemented.Out()));
            INT flags = 0;
            // The flags turn each entry into the contract's "<interface> default source" form,
            // with each word present only when its flag is set.
            ASSERT_HRESULT_SUCCEEDED(info->GetImplTypeFlags(i, &flags));
            std::string line = NameOf(implemented.Get());
            if (flags & IMPLTYPEFLAG_FDEFAULT) line += " default";
            if (flags & IMPLTYPEFLAG_FSOURCE) line += " source";
            actual.push_back(line);
        }
        EXPECT_EQ(actual, std::vector<std::string>(expected.implemented.begin(), expected.implemented.end()));
    }
}

// Clients that look members up by name get Item as the default member and
// _NewEnum for enumeration on every collection.
TEST_P(RelvabindTypeLib, CollectionsAnswerItemAndNewEnumByName) {
    int collections = 0;
    for (const InterfaceContract& expected : kInterfaces) {
        const std::string name = expected.name;
        // Only interfaces whose names end in "Collection" are checked. The final count keeps a
        // mismatched suffix test from passing with no collections at all.
        if (name.size() < 10 || name.compare(name.size() - 10, 10, "Collection") != 0) continue;
        SCOPED_TRACE(name);
        ++collections;
        Com<ITypeInfo> info;
        ASSERT_NO_FATAL_FAILURE(Find(expected.iid, info));
        const wchar_t* names[] = {L"Item", L"_NewEnum", L"Count"};
        MEMBERID ids[3] = {};
        for (int i = 0; i < 3; ++i) {
            LPOLESTR one = const_cast<LPOLESTR>(names[i]);
            // The names are resolved on the type description one at a time, the way a late-bound
            // client looks them up.
            ASSERT_HRESULT_SUCCEEDED(info->GetIDsOfNames(&one, 1, &ids[i])) << Narrow(names[i]);
        }
        // DISPID_VALUE makes Item the default member, and DISPID_NEWENUM marks _NewEnum as the
        // enumerator.
        EXPECT_EQ(ids[0], DISPID_VALUE);
        EXPECT_EQ(ids[1], DISPID_NEWENUM);
        // Count has DISPID 1 in every collection except IConferenceCollection, where the test
        // requires 7.
        EXPECT_EQ(ids[2], name == "IConferenceCollection" ? 7 : 1);
    }
    EXPECT_EQ(collections, 11);
}

// Every TEST_P runs once per source, named Embedded and File in the test output.
INSTANTIATE_TEST_SUITE_P(BothCopies, RelvabindTypeLib,
                         ::testing::Values(Source::EmbeddedResource, Source::GeneratedFile),
                         [](const auto& info) {
                             return info.param == Source::EmbeddedResource ? "Embedded" : "File";
                         });

// The header and the identifiers library come from the same IDL as the
// binary library; the identifiers the server and plug-in use must agree.
TEST(RelvabindHeader, IdentifiersAgreeWithTheLibrary) {
    // This must equal the library GUID that CarriesTheLibraryIdentity reads from the loaded
    // library.
    EXPECT_EQ(GuidText(LIBID_RelvabindLib), "{CEFE5E00-0C60-49E8-A6F7-F582EEFCB37A}");
    EXPECT_EQ(GuidText(CLSID_Pellimor), "{486001AD-8833-43F6-80D6-5611033D2ADA}");
    EXPECT_EQ(GuidText(CLSID_Command), "{4FE59CC3-4DAB-4D24-9487-2E1032F23020}");
    EXPECT_EQ(GuidText(IID_IPellimor), "{73C9D8CD-D303-4F50-A7B6-F53987850C86}");
    EXPECT_EQ(GuidText(IID_ISkype), "{1245D3C1-23B7-4ABD-8C23-79C89D2ADAB2}");
    EXPECT_EQ(GuidText(DIID__ISkypeEvents), "{9ADDD1B8-16D1-47AA-8000-8C626E0824A2}");
    EXPECT_EQ(GuidText(DIID__ISkypeCollEvents), "{A91D6592-1971-456A-87A9-174F30546FF3}");
    // __uuidof reads the IID attached to the IUser declaration instead of an IID_ constant.
    EXPECT_EQ(GuidText(__uuidof(IUser)), "{9E4C7526-C5ED-40F9-A730-9BE11593BE8B}");
    // A compile-time check that the platform's ULONG_PTR is pointer-sized, like the alias the
    // library declares.
    static_assert(sizeof(ULONG_PTR) == sizeof(void*));
}

// Programs carry the library as resource TYPELIB 1 in US English, where the
// system's LoadTypeLib on the module path looks for it.
TEST(RelvabindResource, IsTypelibOneInUsEnglish) {
    // A null module handle searches the test executable itself for resource ID 1 of type TYPELIB.
    HRSRC resource = FindResourceExW(nullptr, L"TYPELIB", MAKEINTRESOURCEW(1),
                                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(resource, nullptr);
    EXPECT_GT(SizeofResource(nullptr, resource), 0u);
}

}  // namespace
