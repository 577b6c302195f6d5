#pragma once
#include <string>

namespace testsupport {

// While it lives, SQLite's default file layer (for every connection of the
// process opened from then on) fails writes into the files whose name starts
// with a given name (a database and its journal) the way a troubled disk
// does, as long as the trouble lasts: a full disk, an error of the disk
// while writing, a folder where no journal can be made, or a read-only file
// (opened read-only, as SQLite does when the system refuses to open it for
// writing; under Wine run as root the file's read-only attribute refuses
// nothing). Other files are untouched.
class FailingWrites {
public:
    enum class Trouble { DiskFull, WriteError, NoJournal, ReadOnly };

    // fileName: the file's own name, e.g. "tovralin.db", matched without
    // regard to letter case.
    FailingWrites(const std::string& fileName, Trouble trouble);
    ~FailingWrites();
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    // The trouble ends (or comes back): later writes go through again.
    void SetTroubled(bool troubled);
    // Writes or journals refused so far.
    int Refused() const;
};

}  // namespace testsupport
