/*
 * Tests Dispatch<IProbe>, which answers IDispatch for Probe from the type library embedded in the
 * test program. DispatchTest makes a Probe and gets its IDispatch in SetUp. Each test then drives
 * Probe by DISPID, mostly through Call, which reverses the arguments into DISPPARAMS. The cases
 * cover type information, name lookup, property put and get, argument conversion and defaults,
 * object results and their references, and how failures and a non-null riid are reported.
 */
#include <gtest/gtest.h>

#include <string>

#include "BStr.h"
#include "ComObject.h"
#include "CountingObject.h"
#include "Dispatch.h"
#include "Variant.h"
#include "WinlibTest.h"

using winlib::Variant;

namespace {

// A dual interface answered from the type library embedded in this program.
class Probe : public winlib::ObjectRoot, public winlib::Dispatch<IProbe> {
public:
    // Interface table for the object's QueryInterface: IProbe directly, and IDispatch through the
    // IProbe base.
    static std::span<const winlib::InterfaceEntry> Interfaces() {
        static const winlib::InterfaceEntry table[] = {
            winlib::Entry<Probe, IProbe>(),
            winlib::Entry<Probe, IDispatch, IProbe>(),
        };
        return table;
    }

    // The object handed out by get_Item; its reference count shows whether callers release their
    // references.
    winlibtest::CountingObject item;

    STDMETHODIMP get_Name(BSTR* value) override { return m_name.CopyTo(value); }
    STDMETHODIMP put_Name(BSTR value) override {
        // Copies the caller's BSTR, since the caller keeps ownership of an in parameter.
        m_name = winlib::BStr::CopyOf(value);
        return S_OK;
    }
    STDMETHODIMP Add(long first, long second, long* sum) override {
        if (!sum) return E_POINTER;
        *sum = first + second;
        return S_OK;
    }
    STDMETHODIMP get_Item(long index, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Only index 1 exists; any other gives E_INVALIDARG with *out left null.
        if (index != 1) return E_INVALIDARG;
        *out = &item;
        // The caller receives its own reference, which the DISPID_VALUE test sees as a count of 2.
        item.AddRef();
        return S_OK;
    }
    STDMETHODIMP Fail() override { return E_ACCESSDENIED; }

private:
    winlib::BStr m_name;
};

class DispatchTest : public ::testing::Test {
protected:
    winlib::ObjectPtr<Probe> probe = winlib::MakeObject<Probe>();
    winlib::ComPtr<IDispatch> dispatch;

    void SetUp() override {
        ASSERT_TRUE(probe);
        ASSERT_EQ(probe->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Out())), S_OK);
    }

    // Arguments in declaration order; automation wants them reversed.
    HRESULT Call(DISPID id, WORD flags, std::vector<Variant> args, Variant& result) {
        std::vector<Variant> reversed(args.rbegin(), args.rend());
        // The fields are the arguments, the named-argument ids, the argument count and the named
        // count; no argument is named here.
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        return dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result.Out(), nullptr, nullptr);
    }
};

TEST_F(DispatchTest, TypeInformationComesFromTheEmbeddedLibrary) {
    UINT count = 0;
    ASSERT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);

    winlib::ComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, IID_IProbe));
    info->ReleaseTypeAttr(attr);

    winlib::ComPtr<ITypeLib> library;
    UINT index = 0;
    ASSERT_EQ(info->GetContainingTypeLib(library.Out(), &index), S_OK);
    TLIBATTR* libAttr = nullptr;
    ASSERT_EQ(library->GetLibAttr(&libAttr), S_OK);
    EXPECT_TRUE(IsEqualGUID(libAttr->guid, LIBID_WinlibTestLib));
    library->ReleaseTLibAttr(libAttr);

    // Preset to a non-null pointer so the check proves that a bad index writes null.
    ITypeInfo* none = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(dispatch->GetTypeInfo(1, LOCALE_USER_DEFAULT, &none), DISP_E_BADINDEX);
    EXPECT_EQ(none, nullptr);
}

TEST_F(DispatchTest, NamesMapToTheLibrarysDispids) {
    struct Case {
        const wchar_t* name;
        HRESULT hr;
        DISPID id;
    };
    // The DISPIDs come from the library: Name 1, Add 2, Item 0 (DISPID_VALUE), Fail 3. A missing
    // name writes DISPID_UNKNOWN.
    const Case cases[] = {
        {L"Name", S_OK, 1}, {L"Add", S_OK, 2}, {L"Item", S_OK, 0}, {L"Fail", S_OK, 3},
        {L"nAmE", S_OK, 1},  // automation names ignore case
        {L"Missing", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    for (const Case& c : cases) {
        std::wstring name = c.name;
        LPOLESTR names[] = {name.data()};
        DISPID id = 12345;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), c.hr) << name;
        EXPECT_EQ(id, c.id) << name;
    }
    std::wstring name = L"Name";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    // Only IID_NULL is accepted as riid; IID_IProbe gives DISP_E_UNKNOWNINTERFACE.
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_IProbe, names, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, PropertiesAreWrittenAndReadThroughInvoke) {
    Variant value(std::wstring_view(L"probe one"));
    // A property put passes the new value as one named argument with the id DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &named, 1, 1};
    ASSERT_EQ(dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr,
                               nullptr),
              S_OK);
    Variant result;
    ASSERT_EQ(Call(1, DISPATCH_PROPERTYGET, {}, result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_STREQ(result.bstrVal, L"probe one");
}

TEST_F(DispatchTest, MethodsGetConvertedArgumentsAndDefaults) {
    struct Case {
        const char* what;
        std::vector<Variant> args;
        long sum;
    };
    std::vector<Case> cases;
    cases.push_back({"both given", {Variant(2), Variant(3)}, 5});
    // Add(2) uses the library's default of 5 for the second argument: 2 + 5 = 7.
    cases.push_back({"second defaults to 5", {Variant(2)}, 7});
    // The text "40" is converted to the long 40 before Add runs: 40 + 2 = 42.
    cases.push_back({"text converted", {Variant(std::wstring_view(L"40")), Variant(2)}, 42});
    for (Case& c : cases) {
        Variant result;
        ASSERT_EQ(Call(2, DISPATCH_METHOD, c.args, result), S_OK) << c.what;
        EXPECT_EQ(result.vt, VT_I4) << c.what;
        EXPECT_EQ(result.lVal, c.sum) << c.what;
    }
    Variant result;
    EXPECT_TRUE(FAILED(Call(2, DISPATCH_METHOD, {}, result))) << "the first argument is required";
    // The text "many" cannot become a long, so the call fails before Add runs.
    EXPECT_TRUE(FAILED(Call(2, DISPATCH_METHOD, {Variant(std::wstring_view(L"many")), Variant(1)}, result)));
}

TEST_F(DispatchTest, DispidZeroReturnsObjectsWithAReference) {
    Variant result;
    // DISPID_VALUE reaches get_Item, and the argument 1 selects item.
    ASSERT_EQ(Call(DISPID_VALUE, DISPATCH_PROPERTYGET, {Variant(1)}, result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    EXPECT_EQ(result.pdispVal, static_cast<IDispatch*>(&probe->item));
    EXPECT_EQ(probe->item.Refs(), 2);
    // Clearing the result releases the reference that get_Item handed out.
    result.Clear();
    EXPECT_EQ(probe->item.Refs(), 1);
}

TEST_F(DispatchTest, FailuresAndForeignInterfacesAreReported) {
    Variant result;
    EXPECT_TRUE(FAILED(Call(3, DISPATCH_METHOD, {}, result)));
    EXPECT_TRUE(FAILED(Call(99, DISPATCH_METHOD, {}, result)));
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(dispatch->Invoke(3, IID_IProbe, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

}  // namespace
