/*
 * Maps the grid's generic row access onto DG_ROW's fields: selection flag, message id, measured
 * height and measure generation, so the grid's templated logic can read and write message rows.
 */
#pragma once
#include "GridRows.h"
#include "GridSelection.h"

// How the grid's logic reaches a message row.
template <>
struct GridRowAccess<DG_ROW> {
    static bool Selected(const DG_ROW& row) { return row.selected; }
    static void SetSelected(DG_ROW& row, bool on) { row.selected = on; }
    static int MessageId(const DG_ROW& row) { return row.messageId; }
    static int Height(const DG_ROW& row) { return row.height; }
    static int Generation(const DG_ROW& row) { return row.measureGeneration; }
    static void SetGeneration(DG_ROW& row, int generation) { row.measureGeneration = generation; }
};
