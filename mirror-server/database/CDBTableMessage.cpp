#include "CDBTableMessage.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CDBCache2.h"
#include "CopyFailureSignal.h"
#include "CopyFaults.h"
#include "DamagedHistoryMark.h"
#include "DbConnection.h"
#include "DebugTrace.h"
#include "DeliveryQueue.h"
#include "HistoryCopySql.h"
#include "HistoryDamageSignal.h"
#include "HistoryDatabasePath.h"
#include "HistoryRefillSignal.h"
#include "HistorySalvageHold.h"
#include "ISpecificEvent.h"
#include "LackingRows.h"
#include "MessengerReadSignal.h"
#include "OnScopeExit.h"
#include "SalvageGuards.h"
#include "Seams.h"
#include "ServerLocks.h"
#include "Utf8Conversion.h"
#include "Utf8SqlText.h"
#include "Utf8Text.h"

namespace {

// A single number from a query: false when the query failed; value stays
// as it was when no row came back. A NULL reads as 0.
bool QueryNumber(DbConnection& connection, const std::string& sql, std::int64_t& value) {
    std::string text;
    if (connection.Execute(sql, ScalarCollector, &text) != SQLITE_OK) return false;
    if (!text.empty()) value = LeadingInteger(text);
    return true;
}

std::optional<std::int64_t> QueryNumber(DbConnection& connection, const std::string& sql) {
    std::int64_t value = 0;
    if (!QueryNumber(connection, sql, value)) return std::nullopt;
    return value;
}

// The highest value of each column of each table as one query: under Wine
// each statement on its own takes and drops the file's locks again. Each
// comes back as QueryNumber's would (a NULL as 0); none when the query
// failed.
std::vector<std::optional<std::int64_t>> QueryMaxima(
    DbConnection& connection, std::initializer_list<std::pair<const char*, const char*>> tablesAndColumns,
    std::optional<copy_faults::Read> fault = std::nullopt) {
    std::string sql = "select ";
    for (const auto& [table, column] : tablesAndColumns) {
        if (sql.size() > 7) sql += ", ";
        sql += std::string("(select max(") + column + ") from [main].[" + table + "])";
    }
    std::vector<std::int64_t> row;
    const auto collect = [](void* data, int columns, char** values, char**) {
        auto& numbers = *static_cast<std::vector<std::int64_t>*>(data);
        numbers.clear();
        for (int i = 0; i < columns; ++i) numbers.push_back(values[i] ? LeadingInteger(values[i]) : 0);
        return 0;
    };
    std::vector<std::optional<std::int64_t>> maxima(tablesAndColumns.size());
    if (fault) sql = copy_faults::Statement(*fault, std::move(sql));
    if (connection.Execute(sql, collect, &row) == SQLITE_OK && row.size() == maxima.size())
        std::copy(row.begin(), row.end(), maxima.begin());
    return maxima;
}

// The newest history schema this server knows; a higher one was made by a
// newer Kelvarin and is only read.
constexpr std::int64_t kNewestKnownHistoryVersion = 18;

bool HistoryPassesCheck(DbConnection& history) {
    std::string verdict;
    history.Execute("pragma quick_check", ScalarCollector, &verdict);
    return verdict == "ok";
}

// Whether the history holds the mirror for a salvage (SalvageGuards.h): it
// lists a kept file whose exclusions and deletion marks are still to be
// taken over and whose note is there (a guard without its note holds
// nothing). A query that failed answers nothing, which counts as held.
enum class SalvageGuardCheck { Free, Held, Failed };

SalvageGuardCheck CheckSalvageGuards(DbConnection& history) {
    const std::string guards = salvage_guards::kTable;
    const std::string notes = salvage_guards::kNotesTable;
    std::int64_t present = 0, pending = 0;
    if (!QueryNumber(history,
                     "select count(*) from sqlite_master where type = 'table' and name in ('" + guards + "', '" +
                         notes + "')",
                     present))
        return SalvageGuardCheck::Failed;
    if (present < 2) return SalvageGuardCheck::Free;
    if (!QueryNumber(history,
                     "select count(*) from [" + guards + "] where kept_file in (select kept_file from [" + notes + "])",
                     pending))
        return SalvageGuardCheck::Failed;
    return pending > 0 ? SalvageGuardCheck::Held : SalvageGuardCheck::Free;
}

// Whether the step ran in the committed copy and went in.
bool WentIn(CopyStep step, const std::vector<CopyStep>& steps, const std::vector<int>& codes) {
    const auto at = std::find(steps.begin(), steps.end(), step);
    return at != steps.end() && codes[static_cast<std::size_t>(at - steps.begin())] == SQLITE_OK;
}

bool IsMissingColumn(const std::string& error) { return error.rfind("no such column", 0) == 0; }

// The newest key among main.db's messages of the seconds fromSecond to
// latestSecond.
std::string NewestQuery(const char* column, std::int64_t latestSecond, std::optional<std::int64_t> fromSecond = {}) {
    std::string query = "select max(" + std::string(column) + ") from [main].[Messages] where timestamp <= " +
                        SqlNumber(latestSecond);
    if (fromSecond) query += " and timestamp >= " + SqlNumber(*fromSecond);
    return query;
}

// The newest key of main.db's messages; nothing when the query failed.
// main.db indexes the seconds column but not the millisecond one, so the
// newest milliseconds are looked for among the messages from a given second
// on (the messenger writes both columns from the same clock): from the
// history's newest second, or for a first copy from main.db's newest one.
// Only when those messages have no millisecond time is the whole table read.
// Keys after latestSecond do not count: one message with a wrong clock would
// otherwise put the first copy's window in the future.
std::optional<std::int64_t> NewestKey(DbConnection& mainConnection, const std::string& keyColumn,
                                      std::int64_t historyNewestSecond, std::int64_t latestSecond) {
    using history_sql::kKeyMilliseconds;
    using history_sql::kKeySeconds;
    if (keyColumn == kKeySeconds) return QueryNumber(mainConnection, NewestQuery(kKeySeconds, latestSecond));
    if (historyNewestSecond > 0) {
        return QueryNumber(mainConnection, NewestQuery(kKeyMilliseconds, latestSecond, historyNewestSecond));
    }
    const auto newestSecond = QueryNumber(mainConnection, NewestQuery(kKeySeconds, latestSecond));
    if (!newestSecond) return std::nullopt;
    if (*newestSecond > 0) {
        const auto newest = QueryNumber(mainConnection, NewestQuery(kKeyMilliseconds, latestSecond, *newestSecond));
        if (!newest || *newest != 0) return newest;
    }
    return QueryNumber(mainConnection, NewestQuery(kKeyMilliseconds, latestSecond));
}

// The messages a copy brought (row ids above those the history held before
// it) with ids up to the highest one named before: one that waited for its
// conversation's row or for its body. As "id:apart" items, apart 1 where a
// row held before lies between it and the one before. Nothing for the first
// copy, for a refill (its messages are read again with the whole history),
// and for a history that lost its newest rows since the last copy (a fresh
// one in place of a damaged file): it gets back messages named before.
std::string LateMessagesColumn(const SyncFacts& facts, long previousId) {
    if (previousId == -1 || facts.refill || !facts.historyMessageRowMax || !facts.historyMessageIdMax ||
        *facts.historyMessageIdMax < previousId)
        return "null";
    const std::string rowMax = SqlNumber(*facts.historyMessageRowMax);
    // The new rows are read by their row ids: on skype_id (its index) the
    // look would walk every message held before, on each copy.
    return "(select group_concat(l.skype_id || ':' || exists (select 1 from [main].[Messages] o where o.skype_id > "
           "l.prev and o.skype_id < l.skype_id and o.id <= " + rowMax +
           "), ' ') from (select skype_id, lag(skype_id) over (order by +skype_id) prev from [main].[Messages] where "
           "id > " + rowMax + " and +skype_id <= " + SqlNumber(previousId) + ") l)";
}

// Ranges (first, last] of LateMessagesColumn's messages, oldest first, each
// naming only messages the copy brought.
std::vector<std::pair<long, long>> LateMessageRuns(const std::string& column) {
    std::vector<std::pair<long, long>> late;  // (id, apart)
    for (std::size_t at = 0; at < column.size();) {
        std::size_t end = column.find(' ', at);
        if (end == std::string::npos) end = column.size();
        const std::string item = column.substr(at, end - at);
        if (!item.empty()) late.emplace_back(static_cast<long>(LeadingInteger(item)), item.back() == '1' ? 1 : 0);
        at = end + 1;
    }
    std::sort(late.begin(), late.end());
    std::vector<std::pair<long, long>> runs;
    for (const auto& [id, apart] : late) {
        if (runs.empty() || apart) {
            runs.emplace_back(id - 1, id);
        } else {
            runs.back().second = id;
        }
    }
    return runs;
}

}  // namespace

CDBTableMessage::CDBTableMessage() : CDBTable(CDBCache2::kMessagesTable), m_keyColumn(history_sql::kKeyMilliseconds) {}

void CDBTableMessage::SetSpecificEvent(ISpecificEvent* events) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_events = events;
}

std::string CDBTableMessage::KeyColumn() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_keyColumn;
}

long CDBTableMessage::LastCopiedId() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_lastCopiedId;
}

// Only raises a flag: the copy that may be running keeps its path, the next
// one reads the settings again.
void CDBTableMessage::ResetPath() { m_forgetPath = true; }

bool CDBTableMessage::SincData(DbConnection& mainConnection) {
    DebugTrace("Start SINC for CDBTableMessage\n");
    bool copied = false;
    {
        ServerLockScope<std::mutex> lock(m_mutex);
        copied = CopyNewRows(mainConnection);
    }
    // The trigger reaches the account once no lock of the server is held.
    Deliveries().Deliver();
    return copied;
}

bool CDBTableMessage::UseHistoryPath(const std::string& mainDbPath) {
    if (m_forgetPath.exchange(false)) {
        m_historyPath.clear();
        ForgetHistory();
    }
    if (!m_historyPath.empty()) return true;
    const std::string path = HistoryDatabasePath(mainDbPath);
    if (path.empty()) {
        DebugTrace("No history database folder in the settings\n");
        return false;
    }
    m_historyPath = path;
    DebugTrace("History.dbPath = %s\n", m_historyPath.c_str());
    return true;
}

bool CDBTableMessage::CopyNewRows(DbConnection& mainConnection) {
    const std::string& mainDbPath = mainConnection.Path();
    m_historyWantsAnotherTry = false;
    if (!UseHistoryPath(mainDbPath)) return false;
    // A copy that failed for a reason nothing explains waits its delay; a
    // refill comes with another file, which that failure says nothing of.
    if (!m_copyAgain.Due() && !m_refill.load()) {
        m_historyWantsAnotherTry = true;
        return false;
    }
    if (IsKnownDamaged()) {
        // Told only once heard: a plug-in that was not listening (its store
        // closed for a sign-out, then opened on this file again) hears it now.
        if (!m_damageTold) m_damageTold = history_damage_signal::Raise();
        return false;
    }
    // A file that is no database, or shorter than its header says, fails the
    // first statement (SQLite checks both when it reads the first page):
    // found below before a single write.
    DbConnection history(m_historyPath);
    bool heldBySalvage = false;
    // What the copy stands on could not be read (the history's facts, or
    // main.db's messages): nothing was copied, and the copy is due again.
    bool unread = false;
    // Set however the copy ends: a later synchronisation is due when it is.
    const OnScopeExit noteBusy([&] {
        m_historyWantsAnotherTry =
            heldBySalvage || unread || history.GaveUpOnBusy() || history.WriteFailureSeen().has_value();
    });
    if (FAILED(history.Connect(DbConnection::kOpenReadWrite))) return false;
    // A salvage holds the history: rows of a damaged file are being taken
    // over into it, or the file is about to be set aside. Looked at with the
    // file open, so a set-aside that holds it from now on must wait for this
    // connection's end to rename it, and a fresh file is never written
    // before its salvage has ended; the watcher tries again once it has.
    if (history_salvage_hold::Held()) {
        DebugTrace("The history is held by a salvage: nothing is copied now\n");
        heldBySalvage = true;
        return false;
    }
    // The store found the file at this path damaged and could neither set it
    // aside nor mark it: held until it is set aside, which asks for a refill.
    if (history_salvage_hold::HeldAt(Utf8ToUtf16(m_historyPath))) {
        DebugTrace("The history database %s is held for the store: nothing is copied into it\n",
                   m_historyPath.c_str());
        return false;
    }
    // The store found it damaged and could not set it aside (it marks the
    // file while it holds it, so this is looked at after the hold): it
    // knows, and the file stays closed until Kelvarin starts again.
    if (damaged_history_mark::IsMarked(Utf8ToUtf16(m_historyPath))) {
        DebugTrace("The history database %s is damaged and was not set aside: nothing is copied into it\n",
                   m_historyPath.c_str());
        return false;
    }
    // A fresh history whose salvage has not yet brought the damaged file's
    // exclusions and deletion marks: a copy now would bring back messages
    // the user excluded or deleted. Tried again until the salvage has; so is
    // a look that failed (a lock held past the wait), unless it met damage.
    const SalvageGuardCheck guards = CheckSalvageGuards(history);
    if (guards == SalvageGuardCheck::Failed && history.DamageSeen()) {
        GiveUpOnDamagedHistory(history);
        return false;
    }
    if (guards != SalvageGuardCheck::Free) {
        DebugTrace("The history waits for a salvage's exclusions and deletion marks: nothing is copied now\n");
        heldBySalvage = true;
        // No salvage of this process holds the history (looked at above), so
        // that one was left unfinished: the store takes it up again.
        if (guards == SalvageGuardCheck::Held) salvage_guards::RaiseTakeUpAgain();
        return false;
    }
    const std::int64_t now = seams::CurrentUnixTime();
    if (QueryNumber(history, "select max(dbversion) from info").value_or(0) > kNewestKnownHistoryVersion) {
        DebugTrace("The history database was made by a newer Kelvarin: nothing is copied into it\n");
        return false;
    }

    SyncFacts facts;
    // Taken at the start, so a request made during this copy is served by the
    // next; put back however this copy ends unless it ran to its end.
    const bool refill = m_refill.exchange(false);
    // A refill comes with another history file (a fresh one in place of a
    // damaged file): what lacks in it is looked at anew.
    if (refill) ForgetHistory();
    bool refilled = false;
    const OnScopeExit keepRefill([&] {
        if (refill && !refilled) m_refill = true;
    });
    facts.refill = refill;
    const auto historyMaxima = QueryMaxima(
        history, {{"Users", "skype_id"}, {"Conversations", "skype_id"}, {"Messages", "skype_id"}, {"Messages", "id"}},
        copy_faults::Read::HistoryMaxima);
    facts.usersMax = historyMaxima[0];
    facts.historyConversationsMax = historyMaxima[1];
    facts.historyMessageIdMax = historyMaxima[2];
    facts.historyMessageRowMax = historyMaxima[3];
    std::vector<std::string> excluded;
    const bool exclusionsRead =
        history.Execute(copy_faults::Statement(copy_faults::Read::Exclusions,
                                               "select name from UsersAllowHistory where is_allowed = 0;"),
                        ListCollector, &excluded) == SQLITE_OK;
    facts.historyNewestSecond =
        QueryNumber(history, copy_faults::Statement(copy_faults::Read::HistoryNewestSecond,
                                                    "select max(skype_timestamp) from [main].[Messages] where "
                                                    "skype_timestamp <= " + SqlNumber(now)));
    if (history.DamageSeen()) {
        GiveUpOnDamagedHistory(history);
        return false;
    }
    // Without the exclusions the copy would record conversations the user
    // turned off; without the highest ids it would pass over messages
    // delivered late, for good (the next copy's bound is above them).
    if (!exclusionsRead || !facts.historyNewestSecond ||
        std::any_of(historyMaxima.begin(), historyMaxima.end(), [](const auto& value) { return !value; })) {
        DebugTrace("The history's exclusions or highest ids could not be read: nothing is copied now\n");
        unread = true;
        return false;
    }

    if (FAILED(mainConnection.Connect(DbConnection::kOpenReadOnly))) return false;
    const auto newest = ReadNewestKey(mainConnection, *facts.historyNewestSecond, LatestSoundSecond(now));
    if (!newest) {
        // A busy main.db is tried again by the cache (its connection tells);
        // one that answers with anything else cannot be read.
        if (!mainConnection.LastFailureWasBusy()) {
            NoteUnread(messenger_read_signal::Part::Messages, mainDbPath);
            unread = true;
        }
        mainConnection.Close();
        return false;
    }
    facts.newestKey = *newest;
    facts.milliseconds = m_keyColumn == history_sql::kKeyMilliseconds;
    if (facts.milliseconds && facts.historyNewestSecond && facts.newestKey < *facts.historyNewestSecond * 1000) {
        std::int64_t first = *facts.historyNewestSecond * 1000;  // when that second holds no message
        if (QueryNumber(mainConnection,
                        "select timestamp__ms from [main].[Messages] where timestamp >= " +
                            SqlNumber(*facts.historyNewestSecond) + " order by timestamp__ms limit 1 ",
                        first))
            facts.firstKeyInNewestSecond = first;
    }
    const auto mainMaxima = QueryMaxima(
        mainConnection, {{"Contacts", "id"}, {"Conversations", "id"}, {"Messages", "id"}, {"Participants", "id"}});
    facts.contactsMax = mainMaxima[0];
    facts.conversationsMax = mainMaxima[1];
    facts.messageIdMax = mainMaxima[2];
    facts.participantsMax = mainMaxima[3];
    mainConnection.Close();
    // From its first copy on, this mirror follows the participants written
    // after it (those before come with their conversations).
    if (!m_participantsCopied) m_participantsCopied = facts.participantsMax;
    facts.participantsCopied = m_participantsCopied;
    facts.waitingMessageId = m_waitingMessageId;
    facts.firstCopy = !m_copiedOnce;

    // A copy that stopped short, or whose messages could not be read,
    // refills when it is tried again; parts that only refresh facts do not
    // hold it.
    const CopyOutcome outcome = CarryOut(PlanSynchronisation(facts), facts, history, mainDbPath, excluded);
    refilled = outcome.MessagesRead() && !history.GaveUpOnBusy() &&
               !history.WriteFailureSeen() && !history.AttachFailureSeen();
    if (refilled && outcome.EveryStep()) m_copiedOnce = true;
    // The copy reads main.db through the same connection: only a history
    // that fails its own check counts as damaged.
    if (outcome.historyDamaged || (history.DamageSeen() && !HistoryPassesCheck(history))) {
        GiveUpOnDamagedHistory(history);
        return false;
    }
    if (outcome.unexplained) {
        NoteUnexplained(history.LastError());
        unread = true;
        return false;
    }
    // A file was busy while the failure was looked into: tried again soon.
    if (outcome.undecided) {
        unread = true;
        return false;
    }
    if (const auto failure = history.WriteFailureSeen()) {
        NoteWriteFailure(*failure);
        return false;
    }
    // main.db went, or was held, between reading it and the copy: the
    // history is not at fault, and a change of main.db brings the next copy.
    if (history.AttachFailureSeen()) return false;
    // Nothing went in (given up on a busy history, or what lacks in it could
    // not be read): no failure told before is over.
    if (!outcome.committed) {
        unread = true;
        return false;
    }
    m_copyAgain.Reset();
    if (m_writeFailureTold || m_copyFailureTold) {
        m_writeFailureTold = false;  // a later failure is news again
        m_copyFailureTold = false;
        history_damage_signal::RaiseWrittenAgain();  // the box that told it closes
    }
    // Told once per part, and again only after a copy read it since.
    for (const auto part : messenger_read_signal::kParts) {
        if (outcome.unread[PartIndex(part)]) {
            NoteUnread(part, mainDbPath);
        } else if (outcome.read[PartIndex(part)]) {
            m_unreadTold[PartIndex(part)] = false;
        }
    }
    if (!outcome.MessagesRead()) {
        unread = true;
        return false;
    }
    ReportNewMessages(history, facts);
    if (refill && refilled) AskToReadAgain();
    DebugTrace("End SINC for CDBTableMessage\n");
    return true;
}

bool CDBTableMessage::KnowLacking(DbConnection& history) {
    if (m_lacking) return true;
    const std::string senderIndex = history_sql::kSenderIndex;
    const bool indexed = QueryNumber(history, "select count(*) from sqlite_master where type = 'index' and name = '" +
                                                  senderIndex + "'")
                             .value_or(0) > 0;
    DbRows rows;
    if (history.Execute(history_sql::AllLacking(indexed), RowsCollector, &rows) != SQLITE_OK) return false;
    m_lacking = ReadLacking(rows);
    return m_lacking.has_value();
}

CDBTableMessage::CopyOutcome CDBTableMessage::CarryOut(const SyncPlan& plan, const SyncFacts& facts,
                                                       DbConnection& history, const std::string& mainDbPath,
                                                       const std::vector<std::string>& excluded) {
    using messenger_read_signal::Part;
    // One transaction under one attachment of main.db: under Wine each
    // attachment costs about as much as a small copy, and each statement
    // outside a transaction takes and drops the files' locks and writes its
    // own journal. Each statement is a step of its own, which a part of
    // main.db it cannot read (a damaged page) undoes alone, so it holds back
    // no message: rows of main.db found unreadable are left out of every
    // step from then on, and a step whose damage no row explains is left out
    // for a while. Any other failure rolls the whole copy back (a busy one
    // has it run again from the start), so nothing is written twice, and a
    // conversation the user clears meanwhile is cleared before the copy or
    // after it. The statements that find nothing to do cost a few index
    // reads.
    CopyOutcome outcome;
    // Where the history could not be looked at whole, this copy still gives
    // its own rows theirs; the look is tried again by the next copy.
    const bool lackingKnown = KnowLacking(history);
    history_sql::Lacking lacking;
    lacking.rowMark = facts.historyMessageRowMax.value_or(0);
    if (lackingKnown) lacking = *m_lacking;
    const UnreadableMainDb::Reread reread = m_unreadable.ReadAgainIfDue(mainDbPath);
    const CopyExtras extras{lacking, facts.historyConversationsMax.value_or(0) > 0, reread.contacts,
                            reread.conversations};
    const std::vector<CopyStep> skipped = m_unreadable.Skipped();
    std::vector<std::string> texts;
    std::vector<CopyStep> kinds;
    std::vector<DbConnection::Step> steps;
    std::string waiting;
    DbRows lackingRows;
    const auto make = [&] {
        MakeCopySteps(plan, extras, m_keyColumn, facts.contactsMax.value_or(0), excluded, m_unreadable.Rows(),
                      skipped, texts, kinds);
        steps.clear();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (kinds[i] == CopyStep::Messages) {
                steps.push_back({std::move(texts[i]), ScalarCollector, &waiting});
            } else if (kinds[i] == CopyStep::StillLacking) {
                steps.push_back({std::move(texts[i]), RowsCollector, &lackingRows});
            } else {
                steps.push_back({std::move(texts[i])});
            }
        }
    };
    make();
    // Looked into with the attempt undone and main.db detached.
    const auto explain = [&](std::size_t index, int) {
        using Verdict = DbConnection::StepVerdict;
        switch (m_unreadable.Explain(kinds[index], history, mainDbPath)) {
            case UnreadableMainDb::Cause::MainDbRows:
                make();  // the same steps, staying off the rows found
                return Verdict::RunAgain;
            case UnreadableMainDb::Cause::MainDb:
                return Verdict::LeaveOut;
            case UnreadableMainDb::Cause::History:
                outcome.historyDamaged = true;
                return Verdict::Stop;
            case UnreadableMainDb::Cause::Unexplained:
                outcome.unexplained = true;
                return Verdict::Stop;
            case UnreadableMainDb::Cause::Undecided:
                outcome.undecided = true;
                return Verdict::Stop;
        }
        return Verdict::Stop;
    };
    std::vector<int> codes;
    if (history.ExecuteAttachedSteps(mainDbPath, history_sql::kMainDbAlias, steps, codes, explain) != SQLITE_OK)
        return outcome;
    outcome.committed = true;
    bool messagesPlanned = false;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (codes[i] == SQLITE_OK) {
            m_unreadable.WentIn(kinds[i]);
        } else {
            m_unreadable.LeftOut(kinds[i]);
        }
        messagesPlanned = messagesPlanned || kinds[i] == CopyStep::Messages;
        if (const auto part = StepRow(kinds[i]).part) outcome.read[PartIndex(*part)] = true;
    }
    // A part is read again once no step of it is left out and none of its
    // rows is known unreadable.
    for (const Part part : messenger_read_signal::kParts) {
        outcome.unread[PartIndex(part)] = m_unreadable.Unreadable(part);
        outcome.read[PartIndex(part)] = outcome.read[PartIndex(part)] && !outcome.unread[PartIndex(part)];
    }
    // The messages' part read: main.db's messages can be read again, also
    // when this copy had none to bring.
    outcome.read[PartIndex(Part::Messages)] = outcome.MessagesRead();
    if (messagesPlanned && plan.waitingFromSecond && outcome.MessagesRead()) {
        // NULL reads as 0: messenger ids are positive.
        m_waitingMessageId.reset();
        if (const std::int64_t id = LeadingInteger(waiting); id > 0) m_waitingMessageId = id;
    }
    if (plan.participants && WentIn(CopyStep::NewParticipants, kinds, codes))
        m_participantsCopied = plan.participants->highest;
    if (lackingKnown) NoteLacking(lackingRows, plan, kinds, codes, skipped);
    return outcome;
}

void CDBTableMessage::NoteLacking(const DbRows& rows, const SyncPlan& plan, const std::vector<CopyStep>& steps,
                                  const std::vector<int>& codes, const std::vector<CopyStep>& skipped) {
    const auto wentIn = [&](CopyStep step) { return WentIn(step, steps, codes); };
    const history_sql::Lacking before = *m_lacking;
    std::optional<history_sql::Lacking> after = wentIn(CopyStep::StillLacking) ? ReadLacking(rows) : std::nullopt;
    if (!after) return;
    // Fewer rows than the mark: another file (a fresh history) is there now,
    // which is looked at whole by the next copy.
    if (after->rowMark < before.rowMark) {
        ForgetHistory();
        return;
    }
    // Members that did not come are asked for again until they do.
    if (!wentIn(CopyStep::LackingMembers)) {
        after->membersFromRow = std::min(before.membersFromRow.value_or(before.rowMark), before.rowMark);
        after->membersOf = before.membersOf;
        after->membersOf.insert(after->membersOf.end(), before.conversations.begin(), before.conversations.end());
        // Each once: the same conversations may lack for many copies.
        std::sort(after->membersOf.begin(), after->membersOf.end());
        after->membersOf.erase(std::unique(after->membersOf.begin(), after->membersOf.end()), after->membersOf.end());
        after->membersIn = before.membersIn;
    }
    const bool membersSkipped =
        std::find(skipped.begin(), skipped.end(), CopyStep::NewConversationMembers) != skipped.end();
    if (plan.conversations && (membersSkipped || !wentIn(CopyStep::NewConversationMembers)))
        after->membersIn.emplace_back(plan.conversations->lowest, plan.conversations->highest);
    m_lacking = std::move(after);
}

void CDBTableMessage::ForgetHistory() {
    m_lacking.reset();
    m_unreadable.ForgetHistoryCauses();
    m_copyAgain.Reset();
}

void CDBTableMessage::NoteUnexplained(const std::string& error) {
    DebugTrace("The copy failed and neither file's check finds damage: %s\n", error.c_str());
    m_copyAgain.Failed();
    // Told only once heard, until a copy goes through.
    if (!m_copyFailureTold) m_copyFailureTold = copy_failure_signal::Raise(DecodeUtf8(error));
}

void CDBTableMessage::NoteUnread(messenger_read_signal::Part part, const std::string& mainDbPath) {
    DebugTrace("%s of main.db %s cannot be read\n",
               EncodeUtf8(messenger_read_signal::WhatText(part)).c_str(), mainDbPath.c_str());
    // Told only once heard: a plug-in not listening yet hears the next one.
    bool& told = m_unreadTold[PartIndex(part)];
    if (!told) told = messenger_read_signal::Raise(part);
}

void CDBTableMessage::ReportNewMessages(DbConnection& history, const SyncFacts& facts) {
    const long previousId = m_lastCopiedId;
    // One statement: under another program's lock each one may wait.
    DbRows rows;
    if (history.Execute(copy_faults::Statement(copy_faults::Read::NewMessagesLook,
                                               "select max(skype_id), " + LateMessagesColumn(facts, previousId) +
                                                   " from [main].[Messages]"),
                        RowsCollector, &rows) == SQLITE_OK &&
        !rows.empty() && rows.front().size() == 2)
        m_lastCopiedId = static_cast<long>(LeadingInteger(rows.front()[0]));
    if (previousId == -1) return;
    // Each range names ids first + 1 to last, none named before: the rows
    // copied after higher ids, and the ids above the highest one named.
    std::vector<std::pair<long, long>> ranges = rows.empty() ? std::vector<std::pair<long, long>>{}
                                                             : LateMessageRuns(rows.front().back());
    if (previousId < m_lastCopiedId) ranges.emplace_back(previousId, m_lastCopiedId);
    for (const auto& [first, last] : ranges) {
        DebugTrace("CALL TRIGGER FOR NEW MESSAGES id from %d to %d\n", static_cast<int>(first),
                   static_cast<int>(last));
        if (ISpecificEvent* events = m_events)
            Deliveries().Post([events, first = first, last = last] { events->CallTrigger(first, last); });
    }
}

void CDBTableMessage::AskToReadAgain() {
    DebugTrace("The refill has run: the plug-in reads the history again\n");
    // Raised once no lock of the server is held, after the new-message event.
    Deliveries().Post([] { history_refill_signal::RaiseReadAgain(); });
}

bool CDBTableMessage::IsKnownDamaged() {
    if (!m_damagedHistory) return false;
    FileIdentity now;
    if (IdentifyFile(Utf8ToUtf16(m_historyPath), now) == ERROR_SUCCESS && now == *m_damagedHistory) return true;
    m_damagedHistory.reset();  // another file is there now
    return false;
}

void CDBTableMessage::GiveUpOnDamagedHistory(DbConnection& history) {
    DebugTrace("The history database %s is damaged: nothing more is copied into it\n", m_historyPath.c_str());
    history.Close();  // the plug-in renames the file, which an open handle would stop
    ForgetHistory();
    FileIdentity identity;
    if (IdentifyFile(Utf8ToUtf16(m_historyPath), identity) == ERROR_SUCCESS) m_damagedHistory = identity;
    m_damageTold = history_damage_signal::Raise();
}

void CDBTableMessage::NoteWriteFailure(history_damage_signal::WriteFailure failure) {
    DebugTrace("The history database %s cannot be written: %s\n", m_historyPath.c_str(),
               EncodeUtf8(history_damage_signal::ReasonText(failure)).c_str());
    // Told only once heard: a plug-in not listening yet hears the next one.
    if (!m_writeFailureTold) m_writeFailureTold = history_damage_signal::Raise(failure);
}

std::optional<std::int64_t> CDBTableMessage::ReadNewestKey(DbConnection& mainConnection, std::int64_t historyNewest,
                                                           std::int64_t latestSecond) {
    auto newest = NewestKey(mainConnection, m_keyColumn, historyNewest, latestSecond);
    if (newest) return newest;
    // Only a main.db without the millisecond column changes the key; a busy
    // or unreadable one ends this synchronisation.
    if (!IsMissingColumn(mainConnection.LastError())) return std::nullopt;
    m_keyColumn = history_sql::kKeySeconds;
    return NewestKey(mainConnection, m_keyColumn, historyNewest, latestSecond);
}

bool CDBTableMessage::GetRows(const std::vector<std::string>& columns, const std::vector<CDBCondition>& conditions,
                              ColumnValues& result) {
    bool found = false;
    bool synchronised = false;
    for (const CDBCondition& condition : conditions) {
        ColumnValues rows;
        bool matched = CDBTable::GetRows(columns, {condition}, rows);
        // One synchronisation per call at most: the copy does not fill the
        // cached rows, so looking again and again would find nothing more.
        if (!matched && Owner() && !synchronised) {
            synchronised = true;
            DbConnection connection(Owner()->Path());
            if (FAILED(connection.Connect(DbConnection::kOpenReadOnly))) {
                DebugTrace("Cannot connect to DB in cached\n");
                return false;
            }
            const bool copied = SincData(connection);
            connection.Close();
            if (copied) matched = CDBTable::GetRows(columns, {condition}, rows);
        }
        if (!matched) continue;
        found = true;
        for (auto& [column, values] : rows) {
            auto& target = result[column];
            target.insert(target.end(), values.begin(), values.end());
        }
    }
    return found;
}
