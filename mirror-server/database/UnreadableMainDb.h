#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CopySteps.h"
#include "DbConnection.h"
#include "GrowingDelay.h"
#include "HistoryCopySql.h"

// What the mirror knows of main.db's parts that cannot be read, so that a
// copy does not read, check and undo them again and again: the rows of its
// contacts and conversations that lie on damaged pages (the copy's
// statements stay off them), and the steps left out for a damage that no
// row explains. Both are read again after a growing delay. Each step's
// failure is looked into once per cause, outside the copy's transaction.
class UnreadableMainDb {
public:
    // Rows and left-out steps are read again first after this, then twice
    // as long each time up to the longest.
    static constexpr std::uint64_t kFirstDelay = 60 * 1000;
    static constexpr std::uint64_t kLongestDelay = 20 * 60 * 1000;

    // How a step that met damage is explained.
    enum class Cause {
        MainDbRows,    // rows of main.db found unreadable: the step runs again without them
        MainDb,        // main.db's tables fail their check: the step is left out
        History,       // the history fails its check
        Unexplained,   // both files pass their checks
        Undecided,     // a file could not be looked at now (busy, gone): tried again later
    };

    const history_sql::Unreadable& Rows() const { return m_rows; }
    // The steps left out whose delay has not passed: not run now.
    std::vector<CopyStep> Skipped() const;

    // Reads the unreadable rows again once their delay has passed. The spans
    // that can be read again come back as ranges first < id <= last, per
    // table, to be copied, with those found before that no copy has brought
    // yet (WentIn of the re-reading step).
    struct Reread {
        std::vector<std::pair<std::int64_t, std::int64_t>> contacts;
        std::vector<std::pair<std::int64_t, std::int64_t>> conversations;
    };
    Reread ReadAgainIfDue(const std::string& mainDbPath);

    // Looks into a step that met damage, once per cause: main.db's rows it
    // reads by id, then main.db's tables, then the history.
    Cause Explain(CopyStep step, DbConnection& history, const std::string& mainDbPath);

    // Another history file is there: causes found in the one before are
    // looked into again.
    void ForgetHistoryCauses();
    // A step was left out (its part could not be read) or went in.
    void LeftOut(CopyStep step);
    void WentIn(CopyStep step);

    // Whether the part is told as unreadable: rows of it are, or a step of
    // it is left out.
    bool Unreadable(messenger_read_signal::Part part) const;

private:
    enum class Found { New, Nothing, Undecided };
    Found FindRows(MainTable table, DbConnection& mainDb);
    UnreadableIds& RowsOf(MainTable table);

    history_sql::Unreadable m_rows;
    GrowingDelay m_rowsAgain{kFirstDelay, kLongestDelay};
    Reread m_reread;  // readable again, not yet copied
    std::map<CopyStep, GrowingDelay> m_leftOut;
    // The cause found for a step's failure, until it goes in.
    std::map<CopyStep, Cause> m_causes;
};
