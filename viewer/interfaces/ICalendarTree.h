#pragma once
#include <cstdint>
#include <ctime>
#include <vector>

// The calendar tree (years, months, days, conversations of a day) as the
// cache drives it. Called on the tree's own thread only.
class ICalendarTree {
public:
    // An item of the tree; null for none.
    using Item = void*;

    // Shows the years (dates with every field 0 but the year, newest first)
    // of the conversations `ids`.
    virtual void Fill(const std::vector<std::tm>& years, const std::vector<int>& ids) = 0;
    // Empties the tree before another selection is shown.
    virtual void Clear() = 0;
    // Adds the date of a new message at `level` (0 year, 1 month, 2 day,
    // 3 the message's conversation under its day) below `parent`, unless an
    // item for it is there already; returns that item. A new year, month or
    // day takes its place among its siblings, newest first. `conversationId` is
    // the message's own conversation, which level 3 shows.
    virtual Item AddDate(std::int64_t time, int conversationId, const std::vector<int>& ids, Item parent,
                         int level) = 0;

protected:
    ~ICalendarTree() = default;
};
