#pragma once
#include <windows.h>
#include <oleauto.h>

#include <optional>
#include <string>
#include <vector>

namespace modeltest {

// A one-dimensional SAFEARRAY of BSTR (an empty optional is a null
// element), destroyed with the holder.
class BstrArray {
public:
    explicit BstrArray(const std::vector<std::optional<std::wstring>>& values, long lowerBound = 0);
    ~BstrArray();
    BstrArray(const BstrArray&) = delete;
    BstrArray& operator=(const BstrArray&) = delete;
    SAFEARRAY* Get() const { return m_array; }

private:
    SAFEARRAY* m_array = nullptr;
};

}  // namespace modeltest
