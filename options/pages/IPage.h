#pragma once
#include <windows.h>

#include "IParam.h"

// A page of the Options dialog: a child dialog made hidden under the
// dialog, placed at the page area's corner, shown while its tree item is
// selected.
class IPage : public IParam {
public:
    virtual void Create(HWND parent, int x, int y, int cx, int cy) = 0;
    virtual void Show(int showCommand) = 0;
    virtual void Destroy() = 0;
};
