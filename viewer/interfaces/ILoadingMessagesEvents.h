#pragma once
#include <vector>

// What a loading listener (the grid, the progress bar) is told while the
// cache replaces or grows the shown rows.
class ILoadingMessagesEvents {
public:
    // The shown rows are about to be replaced by those of `ids`. From here
    // until the next SetRows the listener must not touch the rows it shows:
    // the cache may free them.
    virtual void OnBeforeReload(const std::vector<int>& ids) = 0;
    // A page is about to be added to the shown rows.
    virtual void OnPageLoading(const std::vector<int>& ids) = 0;
    // The page was added (at the start of the list when atStart).
    virtual void OnPageLoaded(bool atStart) = 0;
    // The replacement is complete.
    virtual void OnReloaded() = 0;

protected:
    ~ILoadingMessagesEvents() = default;
};
