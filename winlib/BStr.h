#pragma once
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>
#include <utility>

namespace winlib {

// Owns one BSTR. A null BSTR counts as the empty string.
class BStr {
public:
    BStr() noexcept = default;
    // Copies the text; on allocation failure the holder stays null.
    explicit BStr(std::wstring_view text) noexcept;
    BStr(const BStr& other) noexcept;
    BStr(BStr&& other) noexcept : m_s(std::exchange(other.m_s, nullptr)) {}
    ~BStr() { Reset(); }
    BStr& operator=(const BStr& other) noexcept;
    BStr& operator=(BStr&& other) noexcept;

    // Takes ownership of a BSTR the caller allocated.
    static BStr Adopt(BSTR s) noexcept;
    // A copy of a BSTR someone else owns (keeps embedded zeros).
    static BStr CopyOf(BSTR s) noexcept;

    BSTR Get() const noexcept { return m_s; }
    UINT Length() const noexcept { return SysStringLen(m_s); }
    bool Empty() const noexcept { return Length() == 0; }
    std::wstring_view View() const noexcept { return {m_s ? m_s : L"", Length()}; }
    std::wstring Str() const { return std::wstring(View()); }

    void Reset() noexcept;
    [[nodiscard]] BSTR Detach() noexcept { return std::exchange(m_s, nullptr); }
    // For out-parameters: frees what is held, then exposes the slot.
    BSTR* Out() noexcept {
        Reset();
        return &m_s;
    }
    // Writes a fresh copy into an out-parameter.
    HRESULT CopyTo(BSTR* out) const noexcept;

private:
    BSTR m_s = nullptr;
};

}  // namespace winlib
