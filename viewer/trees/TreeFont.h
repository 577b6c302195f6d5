#pragma once
#include <windows.h>

// The font of the left pane's three trees: Tahoma, 11 pixels. Each tree
// holds its own, freed with the tree.
class TreeFont {
public:
    TreeFont();
    ~TreeFont();
    TreeFont(const TreeFont&) = delete;
    TreeFont& operator=(const TreeFont&) = delete;

    HFONT Get() const { return m_font; }

private:
    HFONT m_font;
};

// The trees' font description.
LOGFONTW TreeFontDescription();
