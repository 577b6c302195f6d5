/*
 * Records change reports as text for tests. ChangeLog::Callback makes a RecordingCallback holding
 * the log by reference, so the log must outlive it. Each OnChange turns the old and new values
 * into text with DescribeValue and appends them under the log's mutex. Changes returns a copy, and
 * PrintTo is the googletest printing hook for a RecordedChange.
 */
#include "RecordingCallback.h"

#include <ostream>

#include "CDBCondition.h"

namespace {

class RecordingCallback : public IChangeCallback {
public:
    RecordingCallback(ChangeLog& log, std::string label, std::function<void(const ChangeReport&)> hook)
        : m_log(log), m_label(std::move(label)), m_hook(std::move(hook)) {}
    void OnChange(const ChangeReport& report) override {
        m_log.Add({m_label, report.eventNumber, report.rowId, DescribeValue(report.oldValue),
                   DescribeValue(report.newValue), report.row});
        // Runs after Add has released the lock, so the hook may read the log.
        if (m_hook) m_hook(report);
    }

private:
    ChangeLog& m_log;
    std::string m_label;
    std::function<void(const ChangeReport&)> m_hook;
};

}  // namespace

void ChangeLog::Add(RecordedChange change) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_changes.push_back(std::move(change));
}

std::vector<RecordedChange> ChangeLog::Changes() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_changes;
}

void ChangeLog::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_changes.clear();
}

std::unique_ptr<IChangeCallback> ChangeLog::Callback(std::string label,
                                                     std::function<void(const ChangeReport&)> hook) {
    return std::make_unique<RecordingCallback>(*this, std::move(label), std::move(hook));
}

std::string DescribeValue(const VARIANT& value) {
    switch (value.vt) {
        case VT_EMPTY: return "<empty>";
        case VT_I4: return "i:" + std::to_string(value.lVal);
        case VT_BSTR: return "s:" + VariantTextUtf8(value);
        case VT_DATE: return "d:" + std::to_string(value.date);
        // Any nonzero boolVal, VARIANT_TRUE (-1) included, prints as 1.
        case VT_BOOL: return std::string("b:") + (value.boolVal ? "1" : "0");
        // Other types show only their type number, for example VT_I8 as vt:20.
        default: return "vt:" + std::to_string(value.vt);
    }
}

void PrintTo(const RecordedChange& change, std::ostream* out) {
    *out << "{" << change.column << " #" << change.eventNumber << " row " << change.rowId << ": " << change.oldValue
         << " -> " << change.newValue << " [";
    // Each row value is followed by a bar, so two values print as [a|b|].
    for (const auto& text : change.row) *out << text << "|";
    *out << "]}";
}
