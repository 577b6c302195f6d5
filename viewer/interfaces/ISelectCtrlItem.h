#pragma once
#include <cstdint>
#include <vector>

// What the left pane's trees publish when the user picks something: the
// cache loads the rows, the grid moves to them.
class ISelectCtrlItem {
public:
    // A single message time was picked (seconds since 1970, UTC).
    virtual void OnSelectTime(std::int64_t time) = 0;
    // One message was picked, by its messenger message id (skype_id).
    virtual void OnSelectItem(int messageId) = 0;
    // A set of conversations (skype_ids) to be shown around a time.
    virtual void OnSelectConversations(const std::vector<int>& ids, std::int64_t time) = 0;

protected:
    ~ISelectCtrlItem() = default;
};
