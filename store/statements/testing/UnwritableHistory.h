#pragma once
#include <memory>
#include <string>

#include "FailingWrites.h"
#include "StoreTestSupport.h"

// The open history made unwritable, for tests of what a write that fails
// leaves behind and what the user is told.
namespace statementstest {

enum class Unwritable { DiskFull, ReadOnly, NoJournal, NewerVersion };

struct UnwritableCase {
    const char* name;
    Unwritable how;
    // What the notice of a failed delete says about it.
    const wchar_t* reason;
};

inline constexpr UnwritableCase kUnwritableCases[] = {
    {"a full disk", Unwritable::DiskFull, L"cannot be written: there is no space left on the disk."},
    {"a read-only file", Unwritable::ReadOnly, L"cannot be written: the file is read-only."},
    {"no journal", Unwritable::NoJournal, L"cannot be written: its journal file cannot be made beside it."},
    {"a newer version", Unwritable::NewerVersion,
     L"is open read-only because a newer Kelvarin made it: nothing can be deleted while it is open read-only."},
};

// While it lives, the store has the history's file open but cannot write
// into it: the file layer refuses its writes (a full disk, a read-only file,
// no journal), or a newer Kelvarin made it and the store opened it
// read-only by its own open, which tells the user so (have FakeMessageBoxes
// in place first). Its end leaves the file open writable again.
class UnwritableHistory {
public:
    UnwritableHistory(const OpenedHistory& history, Unwritable how);
    ~UnwritableHistory();
    UnwritableHistory(const UnwritableHistory&) = delete;
    UnwritableHistory& operator=(const UnwritableHistory&) = delete;

private:
    const OpenedHistory& m_history;
    Unwritable m_how;
    std::unique_ptr<testsupport::FailingWrites> m_failing;
};

}  // namespace statementstest
