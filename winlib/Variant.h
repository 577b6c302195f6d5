#pragma once
#include <windows.h>
#include <oleauto.h>

#include <string_view>

namespace winlib {

// Owns one VARIANT. It is laid out exactly as a VARIANT, so an array of
// holders can be handed out as an argument array.
class Variant : public VARIANT {
public:
    Variant() noexcept { VariantInit(this); }
    explicit Variant(long value) noexcept;
    explicit Variant(int value) noexcept : Variant(static_cast<long>(value)) {}
    // A VT_BSTR copy of the text; VT_ERROR when the copy cannot be made.
    explicit Variant(std::wstring_view text) noexcept;
    // VT_DISPATCH holding its own reference (a null pointer is kept as null).
    explicit Variant(IDispatch* object) noexcept;
    // A copy of any variant; VT_ERROR with the failure when it cannot be made.
    Variant(const VARIANT& other) noexcept;
    Variant(const Variant& other) noexcept : Variant(static_cast<const VARIANT&>(other)) {}
    Variant(Variant&& other) noexcept;
    ~Variant() { Clear(); }
    Variant& operator=(const Variant& other) noexcept;
    Variant& operator=(Variant&& other) noexcept;

    static Variant Bool(bool value) noexcept;
    // VT_BSTR copy of a BSTR, embedded zeros included; null reads as empty.
    static Variant FromBStr(BSTR text) noexcept;
    // VT_UNKNOWN holding its own reference.
    static Variant FromUnknown(IUnknown* object) noexcept;

    VARTYPE Type() const noexcept { return vt; }
    void Clear() noexcept { VariantClear(this); }
    // For out-parameters: clears what is held, then exposes the variant.
    VARIANT* Out() noexcept {
        Clear();
        return this;
    }
    // Writes a copy into a caller's variant (which must be initialised or
    // hold nothing that needs freeing).
    HRESULT CopyTo(VARIANT* out) const noexcept;
    // Hands the contents to the caller and leaves this VT_EMPTY.
    [[nodiscard]] VARIANT Detach() noexcept;
    // Converts in place; on failure the value is left as it was.
    HRESULT ChangeType(VARTYPE type) noexcept;
};

static_assert(sizeof(Variant) == sizeof(VARIANT));

}  // namespace winlib
