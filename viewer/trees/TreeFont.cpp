/*
 * Describes the trees' font and owns one GDI font made from that description, deleted in the
 * destructor.
 */
#include "TreeFont.h"

LOGFONTW TreeFontDescription() {
    LOGFONTW font{};
    // A negative height asks for a character height of 11 rather than a cell height.
    font.lfHeight = -11;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_STROKE_PRECIS;
    font.lfClipPrecision = CLIP_STROKE_PRECIS;
    font.lfQuality = DRAFT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    lstrcpynW(font.lfFaceName, L"Tahoma", LF_FACESIZE);
    return font;
}

TreeFont::TreeFont() {
    const LOGFONTW description = TreeFontDescription();
    // If creation fails, m_font stays null, and the destructor skips it.
    m_font = CreateFontIndirectW(&description);
}

TreeFont::~TreeFont() {
    if (m_font) DeleteObject(m_font);
}
