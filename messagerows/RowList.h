#pragma once
#include <deque>
#include <memory>

class DG_ROW;

// A list of grid rows, oldest first, that owns its rows. The cache keeps one
// per page entry and per around-message list, the grid one for its filter
// results; a grid shows a list it does not own through a pointer.
using RowList = std::deque<std::unique_ptr<DG_ROW>>;
