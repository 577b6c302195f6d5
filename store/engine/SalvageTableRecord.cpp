/*
 * Records what ended one table's copy early: failures that leave it unfinished, writes the fresh
 * history refused, and stops. Callers read the outcome through Done().
 */
#include "SalvageTableRecord.h"

#include "SalvageConnection.h"
#include "SqliteWriteFailure.h"
#include "Trace.h"
#include "Utf8Conversion.h"

TableCopyRecord::TableCopyRecord(const SalvageConnection& db, const std::string& table,
                                 const std::function<bool()>& stopped)
    : m_db(db), m_table(table), m_stopped(stopped) {}

bool TableCopyRecord::Unfinished(const wchar_t* what) {
    PluginTraceW(L"Salvaging %ls stopped unfinished, %ls: %ls (code %d)", Utf8ToUtf16(m_table).c_str(), what,
                 Utf8ToUtf16(m_db.Error()).c_str(), m_db.ExtendedCode());
    m_done.unfinished = true;
    return false;
}

bool TableCopyRecord::Refused() {
    const std::optional<history_damage_signal::WriteFailure> failure = WriteFailureOf(m_db.ExtendedCode());
    // A code that maps to no write failure leaves the record untouched.
    if (!failure) return false;
    PluginTraceW(L"Salvaging %ls: the fresh history refused a write: %ls", Utf8ToUtf16(m_table).c_str(),
                 Utf8ToUtf16(m_db.Error()).c_str());
    m_done.writeRefused = failure;
    return true;
}

bool TableCopyRecord::EndedByStop() {
    // Once set, this stays set and m_stopped is no longer asked. Masking to the low byte keeps
    // only SQLite's primary code, so any extended form of an interrupt counts as a stop.
    m_done.stopped = m_done.stopped || m_stopped() || (m_db.ExtendedCode() & 0xFF) == SQLITE_INTERRUPT;
    return m_done.stopped;
}

bool TableCopyRecord::StopAsked() {
    m_done.stopped = m_done.stopped || m_stopped();
    return m_done.stopped;
}
