#pragma once
#include "CheckBoxFlag.h"

// The "ask before deleting messages" setting, [RemoveMessage] Show
// (default on), and the check box that shows it.
class RemoveMessageLogic : public CheckBoxFlag {
public:
    RemoveMessageLogic();

    bool IsShow() const { return IsSet(); }
};
