/*
 * Stores a failure's description in the thread's error object, and reads it back.
 */
#include "ErrorInfo.h"

#include "BStr.h"
#include "ComPtr.h"

namespace winlib {

HRESULT ReportError(HRESULT failure, REFIID iid, std::wstring_view source, std::wstring_view description) noexcept {
    try {
        ComPtr<ICreateErrorInfo> created;
        // If no error object can be made, the failure is returned without a description.
        if (FAILED(CreateErrorInfo(created.Out()))) return failure;
        const BStr sourceText(source), descriptionText(description);
        created->SetGUID(iid);
        created->SetSource(sourceText.Get());
        created->SetDescription(descriptionText.Get());
        ComPtr<IErrorInfo> info;
        if (SUCCEEDED(created->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(info.Out()))))
            SetErrorInfo(0, info.Get());
    } catch (...) {
        // Without the description the failure itself still reaches the caller.
    }
    return failure;
}

std::wstring TakeErrorDescription() {
    ComPtr<IErrorInfo> info;
    // GetErrorInfo answers S_FALSE when the thread has no error object, and getting one also
    // removes it from the thread.
    if (GetErrorInfo(0, info.Out()) != S_OK || !info) return {};
    BStr description;
    if (FAILED(info->GetDescription(description.Out()))) return {};
    return description.Str();
}

}  // namespace winlib
