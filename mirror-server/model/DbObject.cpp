/*
 * Keeps a data object's database path in UTF-16 and UTF-8, accepts only the server's table names
 * and only live caches, and answers each property by reading one column of the object's row by id.
 * Each typed reader goes through ReadValue, which opens a fresh connection, and then converts the
 * text. Integers come from the leading digits with a range check, dates from Unix seconds, and
 * booleans from 0 or 1. Cached texts are fetched until they are nonempty.
 */
#include "DbObject.h"

#include <cstdint>
#include <limits>

#include "DbConnection.h"
#include "Guard.h"
#include "LiveCaches.h"
#include "OleDate.h"
#include "ServerTables.h"
#include "Utf8SqlText.h"
#include "Utf8Text.h"
#include "Utf8ToBstr.h"

void CDbObject::SetPath(std::wstring_view path) {
    m_path.assign(path);
    // SQLite opens UTF-8 paths, so a folder outside the ANSI code page works.
    m_pathUtf8 = EncodeUtf8(path);
}

bool CDbObject::SetTable(std::wstring_view table) {
    // The name is pasted into SQL text, so only names IsServerTable knows are kept; a refused name
    // leaves the old table and both of its copies as they were.
    if (!server_tables::IsServerTable(table)) return false;
    m_table.assign(table);
    m_tableUtf8 = EncodeUtf8(table);
    return true;
}

HRESULT CDbObject::GetDbPath(BSTR* out) const {
    // A null pointer gives E_INVALIDARG here rather than E_POINTER, which the tests expect of
    // every data class.
    if (!out) return E_INVALIDARG;
    return winlib::Guarded([&] { return winlib::BStr(m_path).CopyTo(out); });
}

HRESULT CDbObject::PutDbPath(BSTR path) {
    return winlib::Guarded([&] {
        SetPath(winlib::BStr::CopyOf(path).View());
        return S_OK;
    });
}

HRESULT CDbObject::PutDbTable(BSTR table) {
    return winlib::Guarded([&] { return SetTable(winlib::BStr::CopyOf(table).View()) ? S_OK : E_INVALIDARG; });
}

HRESULT CDbObject::PutDbCash(ULONG_PTR cache) {
    // The number is only converted here; it is stored only after IsAlive confirms the server
    // registered that cache and still holds it.
    auto* pointer = reinterpret_cast<CDBCache2*>(static_cast<std::uintptr_t>(cache));
    return winlib::Guarded([&] {
        // Any other number would be dereferenced later.
        if (!pointer || !live_caches::IsAlive(pointer)) return E_INVALIDARG;
        SetCache(pointer);
        return S_OK;
    });
}

HRESULT CDbObject::GetRowId(long* out) const {
    if (!out) return E_INVALIDARG;
    *out = m_rowId;
    return S_OK;
}

std::string CDbObject::ReadValue(const std::string& column, const char* idCondition) const {
    // Without a file or a table there is nothing to ask, and a query would
    // only fail after its retries.
    if (m_pathUtf8.empty() || m_tableUtf8.empty()) return {};
    DbConnection connection(m_pathUtf8);
    std::string value;
    // The condition becomes, for example, "id=" plus SqlNumber(11); when GetText finds nothing,
    // value stays empty.
    connection.GetText({column}, {m_tableUtf8}, {idCondition + SqlNumber(m_rowId)}, &value);
    return value;
}

HRESULT CDbObject::GetStringProperty(const char* column, BSTR* out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    return winlib::Guarded([&] { return Utf8ToBstr(ReadValue(column, "id=")).CopyTo(out); });
}

HRESULT CDbObject::GetIntProperty(const char* column, long* out, long minimum, long maximum) const {
    if (!out) return E_POINTER;
    *out = 0;
    return winlib::Guarded([&] {
        const std::int64_t value = LeadingInteger(ReadValue(column, "id="));
        // A value outside the range leaves 0 with S_OK: with the range 0 to 1, a stored 12 gives
        // 0.
        if (value >= minimum && value <= maximum) *out = static_cast<long>(value);
        return S_OK;
    });
}

HRESULT CDbObject::GetIntProperty(const char* column, long* out) const {
    return GetIntProperty(column, out, std::numeric_limits<long>::min(), std::numeric_limits<long>::max());
}

HRESULT CDbObject::GetDateProperty(const char* column, DATE* out) const {
    if (!out) return E_POINTER;
    *out = UnixTimeToDate(0);
    return winlib::Guarded([&] {
        const std::int64_t seconds = LeadingInteger(ReadValue("[" + std::string(column) + "]", "id="));
        // Seconds that do not fit a long fall back to 0, so the answer is what UnixTimeToDate(0)
        // gives, the same as a missing value.
        const bool in32Bits =
            seconds >= std::numeric_limits<long>::min() && seconds <= std::numeric_limits<long>::max();
        *out = UnixTimeToDate(in32Bits ? seconds : 0);
        return S_OK;
    });
}

HRESULT CDbObject::GetBoolProperty(const char* column, VARIANT_BOOL* out) const {
    if (!out) return E_POINTER;
    long value = 0;
    const HRESULT hr = GetIntProperty(column, &value, 0, 1);
    *out = value == 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}

HRESULT CDbObject::GetTextProperty(const char* column, winlib::BStr& holder) const {
    return winlib::Guarded([&] {
        const std::string value = ReadValue(column, "id = ");
        // An empty read leaves the holder untouched, so a value set earlier survives a NULL
        // column.
        if (!value.empty()) holder = Utf8ToBstr(value);
        return S_OK;
    });
}

HRESULT CDbObject::GetVariantProperty(const char* column, VARIANT* out) const {
    if (!out) return E_POINTER;
    winlib::BStr text;
    const HRESULT hr = GetTextProperty(column, text);
    if (FAILED(hr)) return hr;
    VariantInit(out);
    out->vt = VT_BSTR;
    // With no text, the variant holds an empty BSTR rather than a null one; if that allocation
    // fails, the answer is E_OUTOFMEMORY.
    out->bstrVal = text.Get() ? text.Detach() : SysAllocString(L"");
    return out->bstrVal ? hr : E_OUTOFMEMORY;
}

HRESULT CDbObject::GetCachedStringProperty(winlib::BStr& cache, const char* column, BSTR* out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (cache.Empty()) {
        winlib::BStr read;
        const HRESULT hr = GetStringProperty(column, read.Out());
        // A failed read leaves the cache as it was and returns the error.
        if (FAILED(hr)) return hr;
        cache = std::move(read);
    }
    return cache.CopyTo(out);
}
