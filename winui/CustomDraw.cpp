/*
 * Turns an NM_CUSTOMDRAW notification into a call to the virtual hook for its drawing stage, and
 * wires that dispatch into a message map, either as a notification reflected back to the control
 * or as one the parent receives from a child with a given id.
 */
#include "CustomDraw.h"

namespace winui {

LRESULT CustomDraw::OnCustomDraw(NMCUSTOMDRAW& draw) {
    switch (draw.dwDrawStage) {
    case CDDS_PREPAINT:
        return OnPrePaint(draw);
    case CDDS_POSTPAINT:
        return OnPostPaint(draw);
    case CDDS_PREERASE:
        return OnPreErase(draw);
    case CDDS_POSTERASE:
        return OnPostErase(draw);
    case CDDS_ITEMPREPAINT:
        return OnItemPrePaint(draw);
    case CDDS_ITEMPOSTPAINT:
        return OnItemPostPaint(draw);
    case CDDS_ITEMPREERASE:
        return OnItemPreErase(draw);
    case CDDS_ITEMPOSTERASE:
        return OnItemPostErase(draw);
    // A subitem stage carries CDDS_SUBITEM on top of the item prepaint bits, so it needs its own
    // case; any other subitem combination falls to the default.
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        return OnSubItemPrePaint(draw);
    default:
        return CDRF_DODEFAULT;
    }
}

void CustomDraw::AddReflectedTo(MessageMap& map) {
    map.OnReflectedNotify(NM_CUSTOMDRAW, [this](Message& m) -> LRESULT {
        return OnCustomDraw(*reinterpret_cast<NMCUSTOMDRAW*>(m.lParam));
    });
}

void CustomDraw::AddNotifyTo(MessageMap& map, UINT_PTR from) {
    map.OnNotify(
        NM_CUSTOMDRAW,
        [this](Message& m) -> LRESULT { return OnCustomDraw(*reinterpret_cast<NMCUSTOMDRAW*>(m.lParam)); }, from);
}

}  // namespace winui
