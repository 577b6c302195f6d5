#pragma once
#include <string>
#include <vector>

#include "RowCollectors.h"
#include "Variant.h"

// What a table cache reports for one changed value of a watched column.
struct ChangeReport {
    long eventNumber = 0;      // the number the watch was registered with
    long rowId = 0;            // the row's id column
    winlib::Variant oldValue;  // VT_EMPTY for a row new to the cache
    winlib::Variant newValue;  // VT_EMPTY for a row that left main.db
    DbRow row;                 // the row's fresh texts in column order; empty for a vanished row
};

// One registered reaction to changes of a watched column. Called on the
// thread that synchronised, after the cache has released its locks.
class IChangeCallback {
public:
    virtual ~IChangeCallback() = default;
    virtual void OnChange(const ChangeReport& report) = 0;
};
