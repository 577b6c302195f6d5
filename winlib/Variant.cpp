/*
 * Builds the Variant holder from OLE Automation calls. Every constructor starts with VariantInit,
 * so Clear and the destructor are always valid. Copies go through VariantCopy. Moves copy the
 * VARIANT bits and reinitialise the source, so a BSTR or interface changes owner with no AddRef
 * and no new allocation. Nothing here throws: a failed copy is kept as VT_ERROR with the HRESULT
 * in scode.
 */
#include "Variant.h"

#include <cstring>
#include <utility>

namespace winlib {
namespace {
void SetError(VARIANT& v, HRESULT hr) noexcept {
    v.vt = VT_ERROR;
    v.scode = hr;
}
}  // namespace

Variant::Variant(long value) noexcept {
    VariantInit(this);
    vt = VT_I4;
    lVal = value;
}

Variant::Variant(std::wstring_view text) noexcept {
    VariantInit(this);
    // The explicit length keeps embedded zeros.
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!copy) {
        SetError(*this, E_OUTOFMEMORY);
        return;
    }
    vt = VT_BSTR;
    bstrVal = copy;
}

Variant::Variant(IDispatch* object) noexcept {
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = object;
    if (object) object->AddRef();
}

Variant::Variant(const VARIANT& other) noexcept {
    VariantInit(this);
    // VariantCopy takes a non-const source pointer even though it only reads it.
    HRESULT hr = VariantCopy(this, const_cast<VARIANT*>(&other));
    if (FAILED(hr)) SetError(*this, hr);
}

Variant::Variant(Variant&& other) noexcept {
    // Only the VARIANT base is copied; the header's static_assert ensures Variant adds nothing to
    // it.
    std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&other), sizeof(VARIANT));
    VariantInit(&other);
}

Variant& Variant::operator=(const Variant& other) noexcept {
    // Builds a full copy first and then move-assigns it, which clears the old contents; the self
    // check stops a variant from clearing itself.
    if (this != &other) *this = Variant(other);
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        Clear();
        std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&other), sizeof(VARIANT));
        VariantInit(&other);
    }
    return *this;
}

Variant Variant::Bool(bool value) noexcept {
    Variant v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

Variant Variant::FromBStr(BSTR text) noexcept {
    // SysStringLen gives 0 for null, and the null pointer is swapped for L"" so the view never
    // points at null.
    return Variant(std::wstring_view(text ? text : L"", SysStringLen(text)));
}

Variant Variant::FromUnknown(IUnknown* object) noexcept {
    Variant v;
    v.vt = VT_UNKNOWN;
    v.punkVal = object;
    if (object) object->AddRef();
    return v;
}

HRESULT Variant::CopyTo(VARIANT* out) const noexcept {
    if (!out) return E_POINTER;
    // Initialising first means VariantCopy finds nothing to free in the destination, and whatever
    // out held before is overwritten unfreed.
    VariantInit(out);
    return VariantCopy(out, const_cast<Variant*>(this));
}

VARIANT Variant::Detach() noexcept {
    VARIANT raw;
    // The bits go to the caller and this object becomes VT_EMPTY, so the destructor no longer
    // frees them.
    std::memcpy(&raw, static_cast<VARIANT*>(this), sizeof(VARIANT));
    VariantInit(this);
    return raw;
}

HRESULT Variant::ChangeType(VARTYPE type) noexcept {
    // Source and destination are the same, so the conversion happens in place.
    return VariantChangeType(this, this, 0, type);
}

}  // namespace winlib
