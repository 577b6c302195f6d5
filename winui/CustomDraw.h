#pragma once
#include <windows.h>
#include <commctrl.h>

#include "MessageMap.h"

// NM_CUSTOMDRAW handed out by drawing stage: a control (or its owner)
// overrides the stages it draws itself; every other stage answers
// CDRF_DODEFAULT.
namespace winui {

class CustomDraw {
public:
    LRESULT OnCustomDraw(NMCUSTOMDRAW& draw);

    // Routes the control's NM_CUSTOMDRAW to OnCustomDraw: as reflected back
    // by its parent (for the control itself), or as the parent receives it
    // from the control with id `from`.
    void AddReflectedTo(MessageMap& map);
    void AddNotifyTo(MessageMap& map, UINT_PTR from);

protected:
    ~CustomDraw() = default;
    virtual DWORD OnPrePaint(NMCUSTOMDRAW&) { return CDRF_DODEFAULT; }
    virtual DWORD OnPostPaint(NMCUSTOMDRAW&) { return CDRF_DODEFAULT; }
    virtual DWORD OnPreErase(NMCUSTOMDRAW&) { return CDRF_DODEFAULT; }
    virtual DWORD OnPostErase(NMCUSTOMDRAW&) { return CDRF_DODEFAULT; }
    virtual DWORD OnItemPrePaint(NMCUSTOMDRAW&) { return CDRF_DODEFAULT; }
    virtual DWORD OnItemPostPaint(NMCUSTOMDRAW&) { return CDRF_DODEFAULT; }
    virtual DWORD OnItemPreErase(NMCUSTOMDRAW&) { return CDRF_DODEFAULT; }
    virtual DWORD OnItemPostErase(NMCUSTOMDRAW&) { return CDRF_DODEFAULT; }
    virtual DWORD OnSubItemPrePaint(NMCUSTOMDRAW&) { return CDRF_DODEFAULT; }
};

}  // namespace winui
