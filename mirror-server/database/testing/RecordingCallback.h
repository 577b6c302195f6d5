#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ChangeReport.h"

// Records every change report it is handed, as text, into a shared log.
struct RecordedChange {
    std::string column;  // the watch's own label
    long eventNumber;
    long rowId;
    std::string oldValue;  // "<empty>", "i:5", "s:text", "d:25570.125", "b:1"
    std::string newValue;
    DbRow row;

    bool operator==(const RecordedChange&) const = default;
};

class ChangeLog {
public:
    void Add(RecordedChange change);
    std::vector<RecordedChange> Changes() const;
    void Clear();
    // A callback that records under the label; the hook, when given, runs
    // after recording.
    std::unique_ptr<IChangeCallback> Callback(std::string label,
                                              std::function<void(const ChangeReport&)> hook = nullptr);

private:
    mutable std::mutex m_lock;
    std::vector<RecordedChange> m_changes;
};

std::string DescribeValue(const VARIANT& value);
void PrintTo(const RecordedChange& change, std::ostream* out);
