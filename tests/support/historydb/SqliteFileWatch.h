#pragma once
#include <functional>
#include <string>

// While it lives, SQLite's default file layer (for every connection of the
// process opened from then on) tells an observer of each file it opens,
// each read and each lock asked for, on the thread that does it and before
// it is done: a test sees where a statement has got to, and can hold it
// there. One at a time.
class SqliteFileWatch {
public:
    enum class Event { Opened, Read, Locking };
    // `file`: the file's own name, in lower case; `detail`: SQLite's open
    // flags of the file (SQLITE_OPEN_MAIN_JOURNAL, ...), or the lock asked
    // for (SQLITE_LOCK_RESERVED, ...).
    using Observer = std::function<void(Event event, const std::string& file, int detail)>;

    explicit SqliteFileWatch(Observer observer);
    ~SqliteFileWatch();
    SqliteFileWatch(const SqliteFileWatch&) = delete;
    SqliteFileWatch& operator=(const SqliteFileWatch&) = delete;
};
