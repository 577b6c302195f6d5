#pragma once
#include <windows.h>

// The arithmetic of a two-pane splitter, apart from its window: where the bar
// may go (never leaving a pane narrower than the minimum), how it follows a
// size change (keeping its share when proportional, else the first pane's
// size), and the rectangles of the panes and the bar, also when only one
// pane is shown.
namespace winui {

enum class SplitPanes { Both, FirstOnly, SecondOnly };

class SplitterLayout {
public:
    // verticalBar: the panes sit left and right of an upright bar.
    explicit SplitterLayout(bool verticalBar) : m_vertical(verticalBar) {}

    bool VerticalBar() const { return m_vertical; }
    void SetArea(const RECT& area);
    const RECT& Area() const { return m_area; }
    void SetBar(int thickness, int edge);
    int BarThickness() const { return m_barSize + m_barEdge; }
    void SetMinPane(int pixels) { m_minPane = pixels < 0 ? 0 : pixels; }
    int MinPane() const { return m_minPane; }
    void SetProportional(bool proportional) { m_proportional = proportional; }
    bool Proportional() const { return m_proportional; }
    void SetPanes(SplitPanes panes) { m_panes = panes; }
    SplitPanes Panes() const { return m_panes; }

    // The bar's offset from the area's leading edge, clamped; answers whether
    // it moved. Until one is set the bar sits in the middle.
    bool SetPosition(int position);
    int Position() const;
    int Clamp(int position) const;

    // pane 0 is left or top. A pane not shown gets an empty rectangle, the
    // one shown alone the whole area.
    RECT PaneRect(int pane) const;
    // Empty while one pane is shown alone.
    RECT BarRect() const;
    bool HitsBar(POINT point) const;
    // The coordinate along the splitter's axis.
    int Along(POINT point) const { return m_vertical ? point.x - m_area.left : point.y - m_area.top; }

private:
    int Extent() const;
    int Room() const { return Extent() - BarThickness(); }

    bool m_vertical;
    RECT m_area{};
    int m_barSize = 4;
    int m_barEdge = 0;
    int m_minPane = 0;
    bool m_proportional = true;
    SplitPanes m_panes = SplitPanes::Both;
    int m_position = -1;        // -1: not set yet
    double m_share = -1.0;      // position / room when set, for proportional resizing
};

}  // namespace winui
