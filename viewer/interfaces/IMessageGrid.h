#pragma once
#include <vector>

#include "RowList.h"

// The message grid as the cache drives it; the window's grid implements it,
// tests use a fake. Called on the grid's own thread only.
class IMessageGrid {
public:
    // Shows `rows` (owned by the cache) for the conversation ids. The cache
    // may add rows to the list later (older and newer pages) and the grid
    // sees them; the cache frees none of them until the grid has been told
    // by ResetRows or ILoadingMessagesEvents::OnBeforeReload.
    virtual void SetRows(RowList* rows, const std::vector<int>& ids) = 0;
    // Drops the shown list and the shown ids: afterwards the grid holds no
    // pointer to any row of the cache (selection and viewer included).
    virtual void ResetRows() = 0;
    // The cache puts `replacement` in the place of `row` in the shown list
    // (the same message made again as the start of a run) and frees `row`
    // afterwards: the grid's selection and saved view take the new row.
    virtual void ReplaceRow(DG_ROW* row, DG_ROW* replacement) = 0;
    // Whether the shown conversation ids contain `conversationId`.
    virtual bool IsShowingConversation(int conversationId) const = 0;
    // The conversation ids last given to SetRows (empty after ResetRows).
    virtual std::vector<int> ShownIds() const = 0;
    // The shown rows changed: the window refreshes its status text
    // (message 1243 to the grid's top-level window).
    virtual void NotifyRowsChanged() = 0;

protected:
    ~IMessageGrid() = default;
};
