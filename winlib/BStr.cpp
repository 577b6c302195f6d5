/*
 * Implements the BSTR holder's allocating and ownership-moving members with SysAllocStringLen and
 * SysFreeString. Copies take the exact stored length, so embedded zeros survive, and a null held
 * string reads as empty.
 */
#include "BStr.h"

namespace winlib {

BStr::BStr(std::wstring_view text) noexcept
    : m_s(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}

BStr::BStr(const BStr& other) noexcept
    : m_s(other.m_s ? SysAllocStringLen(other.m_s, other.Length()) : nullptr) {}

BStr& BStr::operator=(const BStr& other) noexcept {
    // Builds a temporary copy and moves it in, so the old string is freed by the move assignment;
    // if allocation fails, this holder ends up null.
    if (this != &other) *this = BStr(other);
    return *this;
}

BStr& BStr::operator=(BStr&& other) noexcept {
    if (this != &other) {
        // Frees the current string first so that taking the other's pointer cannot leak it.
        Reset();
        m_s = std::exchange(other.m_s, nullptr);
    }
    return *this;
}

BStr BStr::Adopt(BSTR s) noexcept {
    BStr held;
    held.m_s = s;
    return held;
}

BStr BStr::CopyOf(BSTR s) noexcept {
    BStr held;
    if (s) held.m_s = SysAllocStringLen(s, SysStringLen(s));
    return held;
}

void BStr::Reset() noexcept {
    SysFreeString(std::exchange(m_s, nullptr));
}

HRESULT BStr::CopyTo(BSTR* out) const noexcept {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(m_s ? m_s : L"", Length());
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace winlib
