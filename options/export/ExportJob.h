#pragma once
#include <functional>

// An export runs as a job: it asks `cancelled` before each message and
// reports whole percentages through `progress`; it answers how it ended.
enum class ExportOutcome { Finished, Cancelled, Failed };

using CancelTest = std::function<bool()>;
using ProgressReport = std::function<void(int percent)>;
using ExportJob = std::function<ExportOutcome(const CancelTest& cancelled, const ProgressReport& progress)>;

// Turns "done of count" into the percentages a job reports: each value
// once, never the same twice in a row, at most 99 until Finish, which
// reports 100 (also for a count of 0 or more rows than were counted).
class ExportProgress {
public:
    ExportProgress(const ProgressReport& report, long long count) : m_report(report), m_count(count) {}

    void Report(int percent) {
        if (percent == m_last) return;
        m_last = percent;
        if (m_report) m_report(percent);
    }
    void Step(long long done) {
        if (m_count <= 0) return;
        const int percent = static_cast<int>(static_cast<double>(done) / static_cast<double>(m_count) * 100.0);
        Report(percent > 99 ? 99 : percent);
    }
    void Finish() { Report(100); }

private:
    const ProgressReport& m_report;
    long long m_count;
    int m_last = -1;
};
