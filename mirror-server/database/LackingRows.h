#pragma once
#include <optional>

#include "HistoryCopySql.h"
#include "RowCollectors.h"

// The rows of history_sql::StillLacking or AllLacking as the mirror keeps
// them: the authors and conversations still lacking, and the highest
// message row id as the new mark. Rows of earlier attempts of the same
// transaction come first: only those after the last but one mark count.
// Nothing when no mark came back.
std::optional<history_sql::Lacking> ReadLacking(const DbRows& rows);
