#include "SafeArrays.h"

namespace modeltest {

BstrArray::BstrArray(const std::vector<std::optional<std::wstring>>& values, long lowerBound) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), lowerBound};
    m_array = SafeArrayCreate(VT_BSTR, 1, &bound);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) continue;
        long index = lowerBound + static_cast<long>(i);
        BSTR text = SysAllocStringLen(values[i]->data(), static_cast<UINT>(values[i]->size()));
        SafeArrayPutElement(m_array, &index, text);  // stores a copy
        SysFreeString(text);
    }
}

BstrArray::~BstrArray() {
    if (m_array) SafeArrayDestroy(m_array);
}

}  // namespace modeltest
