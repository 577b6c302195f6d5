#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "CDBTable.h"
#include "CopySteps.h"
#include "FileIdentity.h"
#include "GrowingDelay.h"
#include "HistoryDamageSignal.h"
#include "MessengerReadSignal.h"
#include "SyncPlan.h"
#include "UnreadableMainDb.h"

class ISpecificEvent;

// The cache's message table. Its synchronisation copies what is new in
// main.db into the history database tovralin.db: contacts, chat messages,
// conversations with their members, and every user's authorisation. The
// mirror creates nothing: it writes into a history database that the
// plug-in's store has made.
class CDBTableMessage : public CDBTable {
public:
    CDBTableMessage();

    // Copies, then tells the account's ISpecificEvent the range of new
    // history message ids (not after the first copy of this object); a
    // refill that ran to its end tells the plug-in to read the history again
    // (AskToReadAgain). False when the settings name no database folder, or
    // when the history database or main.db cannot be opened or read, when
    // the history was made by a newer Kelvarin (nothing is written into it),
    // when the plug-in's store found it damaged and could not set it aside
    // (damaged_history_mark: nothing is written into it, and nothing is
    // told), when the history is damaged: then nothing more is written into
    // that file, and the plug-in is told (history_damage_signal; each copy
    // tells it again until someone in the process heard it); and when the
    // history cannot be written (no space, read-only, no journal, a disk
    // error): the plug-in is told why, once until a copy goes through again,
    // and told when one does; when the history's exclusions or highest ids
    // cannot be read; and when main.db's messages cannot be read. A part of
    // main.db that the copy cannot read (messenger_read_signal: the
    // messages, or the contacts, conversations or members whose facts it
    // refreshes) is told once, until a copy reads it again; the messages
    // it can read are copied all the same, and every stored message gets
    // its author's and conversation's rows wherever main.db can read them.
    // A copy that fails for a reason neither file's check explains is told
    // once (copy_failure_signal) and tried again after a growing delay.
    bool SincData(DbConnection& mainConnection) override;
    // Looks each condition up in the cached rows; when one finds nothing,
    // synchronises once and looks again.
    bool GetRows(const std::vector<std::string>& columns, const std::vector<CDBCondition>& conditions,
                 ColumnValues& result) override;
    // The next synchronisation reads the database folder from the settings
    // again (after the folder was moved).
    void ResetPath() override;
    // Kept until a copy has run to its end: one that stopped early (main.db
    // busy or unreadable, the history busy or not writable) still refills
    // when it is tried again.
    void RequestRefill() override { m_refill = true; }
    // Whether the last copy stopped short because the history database
    // stayed busy past the bound or could not be written, or because the
    // history's facts or main.db's messages could not be read (a busy
    // main.db's connection tells for itself).
    bool WantsAnotherTry() const override { return m_historyWantsAnotherTry.load(); }

    // The account object; not owned.
    void SetSpecificEvent(ISpecificEvent* events);

    // The column of main.db's Messages that orders messages:
    // "timestamp__ms", or "timestamp" once main.db turned out to lack it.
    std::string KeyColumn() const;
    // The highest history message id after the last synchronisation; -1
    // before the first.
    long LastCopiedId() const;

    // A copy that failed for a reason neither file's check explains is tried
    // again after this, then twice as long each time, up to the longest.
    static constexpr std::uint64_t kCopyAgainFirstDelay = 10 * 1000;
    static constexpr std::uint64_t kCopyAgainLongestDelay = 20 * 60 * 1000;

private:
    // Reads what both databases hold, plans the copy (PlanSynchronisation),
    // then carries the plan out.
    bool CopyNewRows(DbConnection& mainConnection);
    bool UseHistoryPath(const std::string& mainDbPath);
    // The newest key of main.db's messages up to a second; switches the key
    // to seconds when main.db has no millisecond column. Nothing when
    // main.db cannot be read.
    std::optional<std::int64_t> ReadNewestKey(DbConnection& mainConnection, std::int64_t historyNewestSecond,
                                              std::int64_t latestSecond);
    // What a copy's transaction came to, by the parts of main.db its steps
    // read (messenger_read_signal::Part, indexed by PartIndex).
    struct CopyOutcome {
        bool committed = false;  // the transaction went through, perhaps without some steps
        std::array<bool, messenger_read_signal::kParts.size()> read{};    // every step of the part went
        std::array<bool, messenger_read_signal::kParts.size()> unread{};  // the part could not be read
        bool historyDamaged = false;  // a step met damage that the history's own check finds
        bool unexplained = false;     // a step met damage that neither file's check finds
        bool undecided = false;       // a step met damage that could not be looked into now
        // Committed with its messages' step (or none was planned).
        bool MessagesRead() const { return committed && !unread[PartIndex(messenger_read_signal::Part::Messages)]; }
        // Committed with every step.
        bool EveryStep() const {
            return committed && std::none_of(unread.begin(), unread.end(), [](bool each) { return each; });
        }
    };
    static std::size_t PartIndex(messenger_read_signal::Part part) { return static_cast<std::size_t>(part); }
    // Runs the plan's statements in one transaction: a step that cannot
    // read main.db is left out alone, or run again without the rows of
    // main.db found unreadable.
    CopyOutcome CarryOut(const SyncPlan& plan, const SyncFacts& facts, DbConnection& history,
                         const std::string& mainDbPath, const std::vector<std::string>& excluded);
    // What the mirror knows of the history's messages that lack their
    // author's or conversation's row; read once per history file.
    bool KnowLacking(DbConnection& history);
    // After a committed copy: what it found still lacking, and the members
    // still to come where their steps did not go in.
    void NoteLacking(const DbRows& rows, const SyncPlan& plan, const std::vector<CopyStep>& steps,
                     const std::vector<int>& codes, const std::vector<CopyStep>& skipped);
    // Another history file is there (a moved folder, a fresh file): what was
    // known of the one before (its lacking rows, the causes found in it, the
    // delay after its failure) says nothing of it.
    void ForgetHistory();
    // A copy failed for a reason neither file's check explains: told once as
    // what it is, and tried again after a growing delay.
    void NoteUnexplained(const std::string& error);
    // A part of main.db could not be read: the plug-in hears it, unless it
    // heard it since a copy last read that part.
    void NoteUnread(messenger_read_signal::Part part, const std::string& mainDbPath);
    // Raises the new-message event for every message this copy brought,
    // each id once: ranges of ids above the highest one named before and of
    // rows copied after higher ids.
    void ReportNewMessages(DbConnection& history, const SyncFacts& facts);
    // A refill ran to its end: the plug-in hears it
    // (history_refill_signal::RaiseReadAgain) and its open window reads the
    // history again. The new-message event names only ids above the highest
    // one it named before, never the old messages, contacts and
    // conversations a refill brings back, nor old messages the copy just
    // before the refill brought back in its place (it ran while the refill
    // was being asked for).
    void AskToReadAgain();
    // The history file is the one found damaged before, which nothing may
    // be written into; the plug-in sets it aside and puts a fresh one there.
    bool IsKnownDamaged();
    // Closes the connection, remembers the file and tells the plug-in.
    void GiveUpOnDamagedHistory(DbConnection& history);
    // A statement of the copy could not write into the history: the plug-in
    // hears why, unless it heard it since the last copy that went through.
    void NoteWriteFailure(history_damage_signal::WriteFailure failure);

    mutable std::mutex m_mutex;  // held over a whole copy
    std::string m_historyPath;
    std::atomic<bool> m_forgetPath{false};
    std::atomic<bool> m_refill{false};
    std::atomic<bool> m_historyWantsAnotherTry{false};
    bool m_writeFailureTold = false;
    // Per messenger_read_signal::Part: the plug-in heard that it cannot be read.
    std::array<bool, messenger_read_signal::kParts.size()> m_unreadTold{};
    std::string m_keyColumn;
    long m_lastCopiedId = -1;
    // The lowest main.db message id the last copy left for want of its
    // conversation row.
    std::optional<std::int64_t> m_waitingMessageId;
    // main.db's highest participant row id whose members were copied.
    std::optional<std::int64_t> m_participantsCopied;
    bool m_copiedOnce = false;  // a copy ran all its statements
    ISpecificEvent* m_events = nullptr;
    std::optional<FileIdentity> m_damagedHistory;
    // main.db's parts known unreadable, so no copy reads them again and again.
    UnreadableMainDb m_unreadable;
    // The history's messages lacking their author's or conversation's row;
    // nothing until looked at in this history file.
    std::optional<history_sql::Lacking> m_lacking;
    // After a copy failure that neither file's check explains.
    GrowingDelay m_copyAgain{kCopyAgainFirstDelay, kCopyAgainLongestDelay};
    bool m_copyFailureTold = false;
    bool m_damageTold = false;  // someone heard that m_damagedHistory is damaged
};
