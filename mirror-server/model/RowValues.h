#pragma once
#include <cstddef>
#include <string>

#include "RowCollectors.h"

// Value i of a result row, or the empty text past its end (a NULL is the
// empty text already).
inline const std::string& RowValue(const DbRow& row, std::size_t i) {
    static const std::string kNone;
    return i < row.size() ? row[i] : kNone;
}
