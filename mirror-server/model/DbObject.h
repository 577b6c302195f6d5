#pragma once
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>

#include "BStr.h"

class CDBCache2;

// What every data object of the automation model shares: the identity of
// one row of a messenger table and the account's table cache.
class CDbObjectBase {
public:
    // The native counterpart of DbCash, for the server's own code.
    virtual void SetCache(CDBCache2* cache) = 0;

protected:
    CDbObjectBase() = default;
    ~CDbObjectBase() = default;
};

// The row a data object stands for, the members its interfaces have in
// common, and the readers that answer its properties from main.db on
// demand. Each reader opens a connection of its own, so objects on
// different threads never share one. A read that finds no row or a NULL
// gives the reader's default with S_OK.
class CDbObject : public CDbObjectBase {
public:
    long RowId() const { return m_rowId; }
    void SetRowId(long rowId) { m_rowId = rowId; }
    const std::wstring& Path() const { return m_path; }
    const std::string& PathUtf8() const { return m_pathUtf8; }
    void SetPath(std::wstring_view path);
    const std::wstring& Table() const { return m_table; }
    // False, and nothing changes, for a table the server does not use.
    bool SetTable(std::wstring_view table);
    CDBCache2* Cache() const { return m_cache; }

protected:
    CDbObject() = default;
    ~CDbObject() = default;

    // Bodies of the common members.
    HRESULT GetDbPath(BSTR* out) const;
    HRESULT PutDbPath(BSTR path);
    HRESULT PutDbTable(BSTR table);
    // Accepts only a cache the server registered and that is still alive.
    HRESULT PutDbCash(ULONG_PTR cache);
    HRESULT GetRowId(long* out) const;

    // Readers of one column of the object's own row. The column names come
    // from the server's code, never from a caller.
    HRESULT GetStringProperty(const char* column, BSTR* out) const;
    HRESULT GetIntProperty(const char* column, long* out, long minimum, long maximum) const;
    // The full 32-bit range.
    HRESULT GetIntProperty(const char* column, long* out) const;
    HRESULT GetDateProperty(const char* column, DATE* out) const;
    HRESULT GetBoolProperty(const char* column, VARIANT_BOOL* out) const;
    // Leaves the holder as it was when there is no value.
    HRESULT GetTextProperty(const char* column, winlib::BStr& holder) const;
    HRESULT GetVariantProperty(const char* column, VARIANT* out) const;
    // A cached text, read from the column while the cache is empty (so an
    // empty column is read again at every call).
    HRESULT GetCachedStringProperty(winlib::BStr& cache, const char* column, BSTR* out) const;

    // Integer reads into the enumerations of the type library.
    template <class Enum>
    HRESULT GetEnumProperty(const char* column, Enum* out) const {
        if (!out) return E_POINTER;
        long value = 0;
        const HRESULT hr = GetIntProperty(column, &value);
        *out = static_cast<Enum>(value);
        return hr;
    }

    CDBCache2* m_cache = nullptr;

private:
    // The first value of the column in the object's row, UTF-8; empty when
    // there is none (no row, NULL, failed query, object not set up).
    std::string ReadValue(const std::string& column, const char* idCondition) const;

    long m_rowId = -1;
    std::wstring m_path;
    std::string m_pathUtf8;  // what the connections open
    std::wstring m_table;
    std::string m_tableUtf8;
};
