#pragma once
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <string_view>

namespace winlib {

// Hands a failure's description to the caller through the thread's error
// object (what IDispatch callers see in EXCEPINFO) and returns `failure`.
HRESULT ReportError(HRESULT failure, REFIID iid, std::wstring_view source, std::wstring_view description) noexcept;

// The description of the thread's error object, taking it; empty when there
// is none.
std::wstring TakeErrorDescription();

// Tells callers that failures of `Interface` carry an error object.
template <class Interface>
class SupportErrorInfo : public ISupportErrorInfo {
public:
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override {
        return IsEqualIID(iid, __uuidof(Interface)) ? S_OK : S_FALSE;
    }
};

}  // namespace winlib
