/*
 * Folds tagged rows into history_sql::Lacking groups, each closed by an "m" row; only the last
 * closed group is returned.
 */
#include "LackingRows.h"

#include "Utf8SqlText.h"

std::optional<history_sql::Lacking> ReadLacking(const DbRows& rows) {
    std::optional<history_sql::Lacking> lacking;
    history_sql::Lacking reading;
    for (const DbRow& row : rows) {
        if (row.size() < 2) continue;
        if (row[0] == "m") {
            reading.rowMark = LeadingInteger(row[1]);  // NULL (no message) reads as 0
            lacking = std::move(reading);
            // Reset after the move so the next group starts empty; "a" and "c" rows after the
            // final mark are dropped.
            reading = {};
        } else if (row[0] == "a") {
            reading.authors.push_back(LeadingInteger(row[1]));
        } else if (row[0] == "c") {
            reading.conversations.push_back(LeadingInteger(row[1]));
        }
    }
    return lacking;
}
