#pragma once

// A pane of the history window that the Tab key can focus. Each pane has a
// fixed place in the Tab order; kNoFocusOrder means it takes no part.
class IFocusClient {
public:
    static constexpr int kNoFocusOrder = 8;

    virtual bool IsVisible() const = 0;
    virtual void SetFocus() = 0;
    virtual int GetFocusOrder() const { return kNoFocusOrder; }
    virtual ~IFocusClient() = default;
};

// The Tab order of the history window's panes.
namespace focus_order {
inline constexpr int kUsers = 0;
inline constexpr int kCalendar = 1;
inline constexpr int kBookmarks = 2;
inline constexpr int kGrid = 3;
inline constexpr int kFilter = 4;
inline constexpr int kFind = 5;
inline constexpr int kToolBar = 6;
inline constexpr int kToolBarRight = 7;
}  // namespace focus_order
