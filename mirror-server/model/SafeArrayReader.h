#pragma once
#include <windows.h>
#include <oleauto.h>

#include "BStr.h"

// A cursor over a one-dimensional SAFEARRAY of BSTR, the row values that
// Load hands to a data object. Every read does nothing once the position is
// past the upper bound.
class SafeArrayReader {
public:
    // Starts at *startPosition when given, else at the lower bound.
    SafeArrayReader(SAFEARRAY* array, const long* startPosition);

    // False for a null array or one that is not a one-dimensional array of
    // BSTR; such an array is never read.
    bool Valid() const { return m_valid; }

    // The element read as a base-10 integer; a null element leaves the
    // target as it was.
    void ReadInteger(long& target);
    void ReadString(winlib::BStr& target);
    void Skip();

    // The position after the last value read.
    long Position() const { return m_position; }

private:
    bool HasElement() const { return m_valid && m_position >= m_lower && m_position <= m_upper; }
    // A copy of the current element (null when there is none), then advance.
    winlib::BStr Take();

    SAFEARRAY* m_array;
    long m_position = 0;
    long m_lower = 0;
    long m_upper = -1;
    bool m_valid = false;
};
