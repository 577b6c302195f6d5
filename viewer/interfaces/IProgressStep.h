#pragma once

// The history window's progress bar as the cache uses it: one step per
// change of the shown rows.
class IProgressStep {
public:
    // Position + 1.
    virtual void Step() = 0;

protected:
    ~IProgressStep() = default;
};
