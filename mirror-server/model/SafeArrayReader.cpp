/*
 * The constructor checks the array's shape and bounds once; each read then copies out one BSTR and
 * advances the position.
 */
#include "SafeArrayReader.h"

#include <cwchar>

namespace {

// Prefers the element type recorded in the array; an array without one falls back to the FADF_BSTR
// feature flag.
bool IsBstrArray(SAFEARRAY* array) {
    VARTYPE type = VT_EMPTY;
    if (SUCCEEDED(SafeArrayGetVartype(array, &type))) return type == VT_BSTR;
    return (array->fFeatures & FADF_BSTR) != 0;
}

}  // namespace

SafeArrayReader::SafeArrayReader(SAFEARRAY* array, const long* startPosition) : m_array(array) {
    if (!array || SafeArrayGetDim(array) != 1 || !IsBstrArray(array)) return;
    if (FAILED(SafeArrayGetLBound(array, 1, &m_lower)) || FAILED(SafeArrayGetUBound(array, 1, &m_upper))) return;
    m_valid = true;
    // A start outside the bounds is kept as given, so with bounds 1..3 and a start of 0 every read
    // does nothing.
    m_position = startPosition ? *startPosition : m_lower;
}

winlib::BStr SafeArrayReader::Take() {
    BSTR element = nullptr;
    long index = m_position;
    if (FAILED(SafeArrayGetElement(m_array, &index, &element))) element = nullptr;
    // The position advances even when fetching fails, so one bad element does not stall later
    // reads.
    ++m_position;
    return winlib::BStr::Adopt(element);
}

void SafeArrayReader::ReadInteger(long& target) {
    if (!HasElement()) return;
    const winlib::BStr element = Take();
    // wcstol reads the leading digits: "42x" gives 42 and "x" gives 0.
    if (element.Get()) target = std::wcstol(element.Get(), nullptr, 10);
}

void SafeArrayReader::ReadString(winlib::BStr& target) {
    if (!HasElement()) return;
    target = Take();
}

void SafeArrayReader::Skip() {
    if (HasElement()) Take();
}
