#pragma once
#include "Run.h"

// The steps played in the history window that the second start opened.
namespace e2e {

// Users tree, calendar, and paging through a long conversation.
void Browse(Run& run);
// Messages mirrored while the window shows their conversation appear in the
// grid with no input.
void LiveMessages(Run& run);
// The Filter pane (the store's search) and the Search pane (the grid's own).
void FindAndFilter(Run& run);
// A bookmark made and picked; one message and one conversation deleted.
void ChangeThings(Run& run);
// With a history a newer Kelvarin made, opened read-only: a message deleted
// in the history window stays in the grid and the file, and a box says why.
void DeleteInNewerHistory(Run& run);

}  // namespace e2e
