#pragma once

// What a list view asks when its view reaches an end of the shown rows.
class ICtrlReachStartEndList {
public:
    // Loads the page older than the oldest shown row; true when rows were
    // added to the list the grid shows.
    virtual bool OnReachStart(bool atStart) = 0;
    // Loads the page newer than the newest shown row; true when rows were
    // added.
    virtual bool OnReachEnd() = 0;

protected:
    ~ICtrlReachStartEndList() = default;
};
