#include "HistoryDb.h"

#include <sqlite3.h>
#include <windows.h>

#include <algorithm>
#include <limits>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cwctype>
#include <memory>
#include <stdexcept>
#include <vector>

#include "HistoryDbSchema.h"

namespace testsupport {
namespace {

// Lets DbHandle close the connection on every exit path, including the throws from Fail.
struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using DbHandle = std::unique_ptr<sqlite3, CloseDb>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Two passes. With length -1 the first call returns the byte count including the terminator, and
// the second call fills the buffer. Example: L"ab" gives size 3, then "ab" once the terminator is
// dropped.
std::string Narrow(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(out.empty() ? 0 : out.size() - 1);
    return out;
}

// A null db, which sqlite3_open can leave after a failed allocation, is reported as "no
// connection".
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error("history fixture: " + what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

// A missing or unreadable file gives an empty string, not an error; callers then fail their size
// checks.
std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a damaged file's bytes over it.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("history fixture: the damaged file was not written");
}

// Fills page `number` (counted from 1) with a pattern no page of SQLite's holds.
void ScribblePage(std::string& bytes, size_t number, size_t pageSize) {
    // The whole page must lie inside the file: page 3 of 4096-byte pages needs at least 12288
    // bytes.
    if (number == 0 || number * pageSize > bytes.size())
        throw std::runtime_error("history fixture: no page " + std::to_string(number) + " to scribble on");
    const size_t offset = (number - 1) * pageSize;
    // Every byte of the page is overwritten, the header's type byte included.
    for (size_t i = 0; i < pageSize; ++i) bytes[offset + i] = static_cast<char>(0xA5 ^ (i * 7));
}

DbHandle Open(const std::wstring& path) {
    sqlite3* raw = nullptr;
    // UTF-8 like the store's own open: SQLite attaches only databases of
    // the same text encoding, and the mirror attaches main.db to this file.
    int code = sqlite3_open(Narrow(path).c_str(), &raw);
    // Ownership is taken before the code is checked because sqlite3_open can hand back a
    // connection even when it fails; Fail reads the message from it before unwinding closes it.
    DbHandle db(raw);
    if (code != SQLITE_OK) Fail(raw, "cannot open " + Narrow(path));
    return db;
}

// The rows of `sql` into `rows` up to its end or first failure; SQLite's
// last code. `parameter`, when given, is bound to its one "?".
int QueryInto(sqlite3* db, const std::wstring& sql, HistoryRows& rows, const std::wstring* parameter = nullptr) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare16_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        Fail(db, "cannot prepare " + Narrow(sql));
    StatementHandle statement(raw);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the parameter need not outlive the
    // statement.
    if (parameter) sqlite3_bind_text16(raw, 1, parameter->c_str(), -1, SQLITE_TRANSIENT);
    int code;
    while ((code = sqlite3_step(raw)) == SQLITE_ROW) {
        std::vector<std::wstring> row;
        for (int column = 0; column < sqlite3_column_count(raw); ++column) {
            const void* text = sqlite3_column_text16(raw, column);
            // NULL becomes the literal "<null>" so it differs from empty text; every other value
            // is read as UTF-16 text, so integers arrive as digits such as "1".
            row.push_back(sqlite3_column_type(raw, column) == SQLITE_NULL ? L"<null>"
                                                                          : static_cast<const wchar_t*>(text));
        }
        rows.push_back(std::move(row));
    }
    return code;
}

// Every row of `sql`; `parameter`, when given, is bound to its one "?".
HistoryRows Query(sqlite3* db, const std::wstring& sql, const std::wstring* parameter = nullptr) {
    HistoryRows rows;
    // Any end other than SQLITE_DONE, such as busy or corrupt, throws and drops the partial rows;
    // QueryHistoryDbUntilFailure keeps them.
    if (QueryInto(db, sql, rows, parameter) != SQLITE_DONE) Fail(db, "query failed: " + Narrow(sql));
    return rows;
}

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

}  // namespace

void CreateHistoryDb(const std::wstring& path, int version, bool isDeletedAlready) {
    // GetFileAttributesW gives INVALID_FILE_ATTRIBUTES only when the path cannot be found, so an
    // existing file is never given a second schema.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        throw std::runtime_error("history fixture: the file exists already");
    DbHandle db = Open(path);
    WriteHistorySchema(db.get(), version, isDeletedAlready);
}

void ExecuteHistorySql(const std::wstring& path, const std::wstring& sql) {
    DbHandle db = Open(path);
    char* message = nullptr;
    // sqlite3_exec runs each statement of sql in turn and stops at the first error; SQLite
    // allocates the message, and it must be freed with sqlite3_free.
    if (sqlite3_exec(db.get(), Narrow(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("history fixture: " + text);
    }
}

HistoryRows QueryHistoryDb(const std::wstring& path, const std::wstring& sql) {
    DbHandle db = Open(path);
    return Query(db.get(), sql);
}

std::wstring QueryHistoryValue(const std::wstring& path, const std::wstring& sql) {
    HistoryRows rows = QueryHistoryDb(path, sql);
    // No rows and an empty first value both give an empty string; a NULL gives "<null>".
    return rows.empty() || rows.front().empty() ? std::wstring() : rows.front().front();
}

HistoryRowsRead QueryHistoryDbUntilFailure(const std::wstring& path, const std::wstring& sql) {
    DbHandle db = Open(path);
    HistoryRowsRead read;
    // failed is true for any end but SQLITE_DONE.
    read.failed = QueryInto(db.get(), sql, read.rows) != SQLITE_DONE;
    return read;
}

// Example: Foo(id INTEGER PRIMARY KEY, Name TEXT) gives "table foo(id integer pk1, name text)".
// Lines are lowercased and sorted, so the result depends on neither letter case nor sqlite_master
// order.
std::vector<std::wstring> DescribeSchema(const std::wstring& path) {
    DbHandle db = Open(path);
    std::vector<std::wstring> lines;
    for (const auto& table : Query(db.get(), L"select name from sqlite_master where type = 'table'")) {
        std::wstring line = L"table " + table[0] + L"(";
        const auto columns = Query(db.get(), L"select name, type, pk from pragma_table_info(?)", &table[0]);
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) line += L", ";
            line += columns[i][0] + L" " + columns[i][1];
            // pk is the column's position in the primary key, counted from 1, or 0 when it is not
            // part of the key; a two-column key shows pk1 and pk2.
            if (columns[i][2] != L"0") line += L" pk" + columns[i][2];
        }
        lines.push_back(Lower(line + L")"));
    }
    const auto indexes = Query(db.get(),
                               L"select m.name, m.tbl_name, l.[unique] from sqlite_master m "
                               L"join pragma_index_list(m.tbl_name) l on l.name = m.name where m.type = 'index'");
    for (const auto& index : indexes) {
        std::wstring line = (index[2] == L"1" ? L"unique index " : L"index ") + index[0] + L" on " + index[1] + L"(";
        const auto columns = Query(db.get(), L"select name from pragma_index_info(?) order by seqno", &index[0]);
        for (size_t i = 0; i < columns.size(); ++i) line += (i ? L", " : L"") + columns[i][0];
        lines.push_back(Lower(line + L")"));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// begin immediate holds the write lock but lets others read; begin exclusive also shuts out
// readers, outside WAL mode.
HistoryDbLock::HistoryDbLock(const std::wstring& path, Kind kind) {
    DbHandle db = Open(path);
    // As another program would: a transaction the mirror has under way is
    // waited for, not taken as a failure.
    sqlite3_busy_timeout(db.get(), 10000);
    const char* begin = kind == Kind::Exclusive ? "begin exclusive" : "begin immediate";
    // On failure db still owns the connection, so it closes while the exception unwinds.
    if (sqlite3_exec(db.get(), begin, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db.get(), "cannot lock");
    // Ownership passes to m_db only once the lock is held; the destructor releases both.
    m_db = db.release();
}

HistoryDbLock::~HistoryDbLock() {
    // Rolling back writes nothing and releases the lock before the connection closes.
    sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}

void DamageHistoryDb(const std::wstring& path, HistoryDamage damage) {
    std::string bytes = ReadBytes(path);
    // Files shorter than two 4096-byte pages are refused.
    if (bytes.size() < 2 * 4096) throw std::runtime_error("history fixture: too small a file to damage");
    switch (damage) {
        case HistoryDamage::Text:
            // The file's whole content is replaced by one line of text.
            bytes = "These are not the messages you are looking for.\r\n";
            break;
        case HistoryDamage::Truncated:
            // Keeps the first half: 40960 bytes become 20480.
            bytes.resize(bytes.size() / 2);
            break;
        case HistoryDamage::ScribbledPage: {
            // These queries read the file on disk, which is still intact, because the damage is
            // written only at the end.
            const std::wstring root =
                QueryHistoryValue(path, L"select rootpage from sqlite_master where type = 'table' and name = 'Messages'");
            const int pageSize = std::stoi(QueryHistoryValue(path, L"pragma page_size"));
            ScribblePage(bytes, static_cast<size_t>(std::stoi(root)), static_cast<size_t>(pageSize));
            break;
        }
    }
    WriteBytes(path, bytes);
}

namespace {

// Example: bytes 0x01 0x02 with n = 2 give 258.
size_t BigEndian(const unsigned char* p, int n) {
    size_t value = 0;
    for (int i = 0; i < n; ++i) value = (value << 8) | p[i];
    return value;
}

// SQLite's variable-length integer at `p`; `p` moves past it.
long long Varint(const unsigned char*& p) {
    long long value = 0;
    for (int i = 0; i < 9; ++i) {
        const unsigned char byte = *p++;
        if (i == 8) return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) break;
    }
    return value;
}

// The bytes SQLite's variable-length integer takes for `value` (not negative,
// below 2^56).
size_t VarintSize(long long value) {
    size_t size = 1;
    while (size < 8 && (value >> (7 * size)) != 0) ++size;
    return size;
}

// Writes `value` as SQLite's variable-length integer of `size` bytes (as
// VarintSize gives) at `p`.
void PutVarint(unsigned char* p, long long value, size_t size) {
    // Fills from the last byte backward, low 7 bits last; every byte but the last gets the
    // continuation bit. Example: 128 in 2 bytes is 0x81 0x00.
    for (size_t i = size; i-- > 0; value >>= 7)
        p[i] = static_cast<unsigned char>((value & 0x7F) | (i + 1 < size ? 0x80 : 0));
}

// The bytes of a record's value of SQLite's serial type `type`.
size_t ValueSize(long long type) {
    static const size_t kFixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
    if (type < 12) return kFixed[type];
    // From 12 on the type encodes a length: 19 gives (19 - 12) / 2 = 3 bytes.
    return static_cast<size_t>((type - 12) / 2);
}

// The pages of a history file's bytes, for the scribblers below.
class Pages {
public:
    Pages(std::string& bytes, size_t pageSize) : m_bytes(bytes), m_pageSize(pageSize) {}
    // Returns a pointer into m_bytes, so an edit through it changes the string that WriteBytes
    // later writes back.
    unsigned char* operator()(size_t number) const {
        if (number == 0 || number * m_pageSize > m_bytes.size())
            throw std::runtime_error("history fixture: no such page");
        return reinterpret_cast<unsigned char*>(m_bytes.data()) + (number - 1) * m_pageSize;
    }
    // The cells of the table page at `at`, whose header is `headerSize`
    // bytes (12 for an interior page, 8 for a leaf).
    static std::vector<unsigned char*> Cells(unsigned char* at, size_t headerSize) {
        std::vector<unsigned char*> found;
        // The cell count sits at header offset 3; the pointer array follows the header, each entry
        // a 2-byte offset from the page's start.
        const size_t count = BigEndian(at + 3, 2);
        for (size_t i = 0; i < count; ++i) found.push_back(at + BigEndian(at + headerSize + 2 * i, 2));
        return found;
    }
    // The leaf page of the Messages table (its root page `root`) that holds
    // or would hold `rowid`: down the interior pages, the first cell whose
    // key is not below the row id leads to it, else the right-most child.
    size_t LeafHolding(size_t root, long long rowid) const {
        size_t number = root;
        while ((*this)(number)[0] == kInteriorTablePage) {
            unsigned char* interior = (*this)(number);
            // The right-most child pointer sits at offset 8 of an interior header; it is used when
            // no divider key is at or above rowid.
            size_t next = BigEndian(interior + 8, 4);
            for (unsigned char* cell : Cells(interior, 12)) {
                // An interior cell is a 4-byte child page number followed by the divider key as a
                // varint.
                const unsigned char* key = cell + 4;
                // Example: dividers 100 and 200, rowid 150 takes the second cell's child, rowid
                // 250 the right-most. The lowest long long takes the first cell's child at every
                // level.
                if (rowid <= Varint(key)) {
                    next = BigEndian(cell, 4);
                    break;
                }
            }
            number = next;
        }
        // Any other type byte, such as that of an already scribbled page, throws.
        if ((*this)(number)[0] != kLeafTablePage) throw std::runtime_error("history fixture: no leaf page of Messages");
        return number;
    }

    static constexpr unsigned char kInteriorTablePage = 0x05;
    static constexpr unsigned char kLeafTablePage = 0x0D;

private:
    // A reference: a Pages must not outlive the string it was made over.
    std::string& m_bytes;
    size_t m_pageSize;
};

size_t MessagesRoot(const std::wstring& path) {
    return static_cast<size_t>(std::stoi(
        QueryHistoryValue(path, L"select rootpage from sqlite_master where type = 'table' and name = 'Messages'")));
}

size_t PageSize(const std::wstring& path) {
    return static_cast<size_t>(std::stoi(QueryHistoryValue(path, L"pragma page_size")));
}

// The root page of the Messages table, which must be an interior page, and
// its cells.
struct MessagesRootPage {
    unsigned char* page = nullptr;
    std::vector<unsigned char*> cells;
};

MessagesRootPage MessagesRootOf(const Pages& page, size_t root) {
    unsigned char* interior = page(root);
    // The divider edits below work on the root page's cells only, so the table must span more than
    // one page.
    if (interior[0] != Pages::kInteriorTablePage)
        throw std::runtime_error("history fixture: the Messages table has no interior root page");
    return {interior, Pages::Cells(interior, 12)};
}

// The child of the root page whose rows `rowid` lies among by the divider
// keys (each the highest row id of the child before it): cells.size() for
// the right-most child, which has none.
size_t ChildHolding(const MessagesRootPage& root, long long rowid) {
    size_t child = 0;
    while (child < root.cells.size()) {
        const unsigned char* key = root.cells[child] + 4;
        if (rowid <= Varint(key)) break;
        ++child;
    }
    return child;
}

// The 4 bytes of the root page that lead to child `child` (ChildHolding).
unsigned char* ChildPointer(const MessagesRootPage& root, size_t child) {
    // Only the right-most child has no cell; its pointer is the interior header's field at offset
    // 8.
    return child < root.cells.size() ? root.cells[child] : root.page + 8;
}

}  // namespace

// Finds the leaf holding rowid and its cell, then damages the record. NullHeader zeroes the serial
// types, OtherInteger changes the bytes of an integer value, and the remaining kind retypes an
// integer column as text of the same byte count.
void ScribbleMessagesCell(const std::wstring& path, long long rowid, CellDamage damage, const std::wstring& column) {
    const size_t root = MessagesRoot(path);
    const size_t pageSize = PageSize(path);
    int columnIndex = -1;
    // NullHeader touches every column, so it needs no column index.
    if (damage != CellDamage::NullHeader) {
        const std::wstring cid =
            QueryHistoryValue(path, L"select cid from pragma_table_info('Messages') where name = '" + column + L"'");
        if (cid.empty()) throw std::runtime_error("history fixture: Messages has no column " + Narrow(column));
        columnIndex = std::stoi(cid);
    }
    std::string bytes = ReadBytes(path);
    const Pages page(bytes, pageSize);
    unsigned char* leaf = page(page.LeafHolding(root, rowid));
    for (unsigned char* cell : Pages::Cells(leaf, 8)) {
        const unsigned char* at = cell;
        // A leaf cell is the payload size, the rowid, then the record, each of the first two a
        // varint.
        Varint(at);  // the payload's size
        if (Varint(at) != rowid) continue;
        // The record lies inside bytes, so edits through it end up in the file that WriteBytes
        // writes.
        unsigned char* record = const_cast<unsigned char*>(at);
        const unsigned char* types = record;
        const long long headerSize = Varint(types);
        if (damage == CellDamage::NullHeader) {
            // The header-size varint is kept and every serial type byte after it becomes 0, the
            // type for NULL.
            for (unsigned char* type = record + (types - record); type < record + headerSize; ++type) *type = 0;
        } else if (damage == CellDamage::OtherInteger) {
            // The values follow the header in column order.
            size_t offset = 0;
            // Example: column 0 of type 1 (1 byte) and column 1 of type 19 (3 bytes) put column
            // 2's value at headerSize + 4.
            for (int i = 0; i < columnIndex; ++i) offset += ValueSize(Varint(types));
            const long long type = Varint(types);
            if (type < 1 || type > 6)
                throw std::runtime_error("history fixture: " + Narrow(column) + " holds no integer of 1 to 8 bytes");
            unsigned char* value = record + headerSize + offset;
            // Only the value's bytes change; its type and length stay, so the record still parses.
            for (size_t i = 0; i < ValueSize(type); ++i) value[i] ^= 0x5A;
        } else {
            for (int i = 0; i < columnIndex; ++i) Varint(types);
            unsigned char* type = const_cast<unsigned char*>(types);
            static const int kIntegerBytes[] = {0, 1, 2, 3, 4, 6, 8};
            // The type is read as one byte, which holds the whole varint for types 1 to 6.
            if (*type < 1 || *type > 6)
                throw std::runtime_error("history fixture: " + Narrow(column) + " holds no integer of 1 to 8 bytes");
            *type = static_cast<unsigned char>(13 + 2 * kIntegerBytes[*type]);
        }
        WriteBytes(path, bytes);
        return;
    }
    // Reached when the leaf has no cell with this rowid.
    throw std::runtime_error("history fixture: no Messages row " + std::to_string(rowid));
}

MessagesLeaf ScribbleMessagesLeafHolding(const std::wstring& path, long long rowid) {
    return ScribbleTableLeafHolding(path, L"Messages", rowid);
}

MessagesLeaf ScribbleTableLeafHolding(const std::wstring& path, const std::wstring& table, long long rowid) {
    const std::wstring rootQuery = L"select rootpage from sqlite_master where type = 'table' and name = '" + table + L"'";
    const size_t root = static_cast<size_t>(std::stoi(QueryHistoryValue(path, rootQuery)));
    const size_t pageSize = PageSize(path);
    std::string bytes = ReadBytes(path);
    const Pages page(bytes, pageSize);
    const size_t number = page.LeafHolding(root, rowid);
    const std::vector<unsigned char*> cells = Pages::Cells(page(number), 8);
    // A table that fits in one page is refused, because its leaf is the root, and so is an empty
    // leaf.
    if (number == root || cells.empty())
        throw std::runtime_error("history fixture: no leaf page of several holds the " + Narrow(table) + " row " +
                                 std::to_string(rowid));
    // A leaf's cells are in row id order.
    const auto rowidOf = [](const unsigned char* cell) {
        Varint(cell);  // the payload's size
        return Varint(cell);
    };
    // Read before scribbling, since the cells cannot be read afterward.
    const MessagesLeaf held{rowidOf(cells.front()), rowidOf(cells.back())};
    ScribblePage(bytes, number, pageSize);
    WriteBytes(path, bytes);
    return held;
}

void ScribbleTablePage(const std::wstring& path, const std::wstring& table) {
    size_t number = 0;
    for (const auto& row : QueryHistoryDb(path, L"select name, rootpage from sqlite_master where type = 'table'"))
        if (row.size() == 2 && row[0] == table) number = static_cast<size_t>(std::stoi(row[1]));
    if (number == 0) throw std::runtime_error("history fixture: no table " + Narrow(table));
    std::string bytes = ReadBytes(path);
    const Pages page(bytes, PageSize(path));
    // The root must be a leaf, so the table fits in that one page.
    if (page(number)[0] != Pages::kLeafTablePage)
        throw std::runtime_error("history fixture: " + Narrow(table) + " spans more than one page");
    ScribblePage(bytes, number, PageSize(path));
    WriteBytes(path, bytes);
}

MisorderedDivider MisorderMessagesDivider(const std::wstring& path, long long rowid) {
    std::string bytes = ReadBytes(path);
    const Pages page(bytes, PageSize(path));
    const MessagesRootPage root = MessagesRootOf(page, MessagesRoot(path));
    const size_t child = ChildHolding(root, rowid);
    // Child 0 has no divider before it, and the right-most child has none of its own.
    if (child == 0 || child == root.cells.size())
        throw std::runtime_error("history fixture: the leaf holding Messages row " + std::to_string(rowid) +
                                 " has no divider on both sides");
    unsigned char* before = root.cells[child - 1] + 4;
    const unsigned char* at = before;
    const long long key = Varint(at);
    const size_t size = static_cast<size_t>(at - before);
    const unsigned char* own = root.cells[child] + 4;
    // Example: dividers 100 and 200 around the child; 100 becomes 201, out of order with 200, and
    // {100, 201} is returned.
    const long long raisedTo = Varint(own) + 1;
    // The key is rewritten in place, so its length cannot change: raising 127 (1 byte) to 128 (2
    // bytes) is refused.
    if (VarintSize(raisedTo) != size)
        throw std::runtime_error("history fixture: the raised divider key would take more bytes");
    PutVarint(before, raisedTo, size);
    WriteBytes(path, bytes);
    return {key, raisedTo};
}

void LowerMessagesDivider(const std::wstring& path, long long rowid) {
    std::string bytes = ReadBytes(path);
    const Pages page(bytes, PageSize(path));
    const MessagesRootPage root = MessagesRootOf(page, MessagesRoot(path));
    const size_t child = ChildHolding(root, rowid);
    if (child == root.cells.size())
        throw std::runtime_error("history fixture: the leaf holding Messages row " + std::to_string(rowid) +
                                 " has no divider after it");
    unsigned char* leaf = page(BigEndian(ChildPointer(root, child), 4));
    if (leaf[0] != Pages::kLeafTablePage) throw std::runtime_error("history fixture: no leaf page of Messages");
    const std::vector<unsigned char*> rows = Pages::Cells(leaf, 8);
    const unsigned char* firstRow = rows.empty() ? nullptr : rows.front();
    if (firstRow) Varint(firstRow);  // the payload's size
    // Example: a leaf with rows 101 to 200 under divider 200 and rowid 150 gives divider 149,
    // leaving rows 150 to 200 above their divider.
    if (!firstRow || Varint(firstRow) >= rowid)
        throw std::runtime_error("history fixture: Messages row " + std::to_string(rowid) +
                                 " is the first of its leaf");
    unsigned char* key = root.cells[child] + 4;
    const unsigned char* at = key;
    Varint(at);
    const size_t size = static_cast<size_t>(at - key);
    if (VarintSize(rowid - 1) != size)
        throw std::runtime_error("history fixture: the lowered divider key would take more bytes");
    PutVarint(key, rowid - 1, size);
    WriteBytes(path, bytes);
}

void SwapMessagesChildren(const std::wstring& path, long long first, long long second) {
    std::string bytes = ReadBytes(path);
    const Pages page(bytes, PageSize(path));
    const MessagesRootPage root = MessagesRootOf(page, MessagesRoot(path));
    const size_t one = ChildHolding(root, first);
    const size_t other = ChildHolding(root, second);
    if (one == other)
        throw std::runtime_error("history fixture: Messages rows " + std::to_string(first) + " and " +
                                 std::to_string(second) + " lie under the same child");
    // Only the 4-byte child pointers swap and the keys stay put, so each child's rows sit under
    // the other's divider.
    std::swap_ranges(ChildPointer(root, one), ChildPointer(root, one) + 4, ChildPointer(root, other));
    WriteBytes(path, bytes);
}

long long ScribbleFirstMessagesLeaf(const std::wstring& path) {
    // The lowest long long leads to the left-most leaf at every level; that leaf's highest rowid
    // is returned.
    return ScribbleMessagesLeafHolding(path, std::numeric_limits<long long>::min()).highest;
}

const char* HistoryDamageName(HistoryDamage damage) {
    switch (damage) {
        case HistoryDamage::Text: return "Text";
        case HistoryDamage::Truncated: return "Truncated";
        case HistoryDamage::ScribbledPage: return "ScribbledPage";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

}  // namespace testsupport

namespace testsupport {

// rows is the text of a VALUES list of 6-tuples. Example: "(1, 'hi', 2, 3, 90061, 0)" gives
// skype_date 86400 and skype_time 3661, with type always 1.
std::wstring WrittenMessagesSql(const std::wstring& rows) {
    return L"insert into Messages (skype_id, body, conv_id, sender_id, skype_timestamp, isdeleted, type, skype_date, "
           L"skype_time) select column1, column2, column3, column4, column5, column6, 1, "
           L"cast((column5 / 86400) * 86400 as integer), cast(column5 % 86400 as integer) from (values " +
           rows + L");";
}

namespace {

// The default file layer's copy whose sleeps return at once; it lives as
// long as the process, so a connection opened through it may outlive the
// object that installed it.
std::atomic<bool> g_waitsInstalled{false};
std::atomic<int> g_waits{0};
std::atomic<long long> g_waitedMicroseconds{0};
sqlite3_vfs* g_realLayer = nullptr;
sqlite3_vfs g_noWaits;

// Reports the whole requested time as slept without sleeping, and adds it to the counters.
int SleepNoTime(sqlite3_vfs*, int microseconds) {
    ++g_waits;
    g_waitedMicroseconds += microseconds;
    return microseconds;
}

}  // namespace

BusyWaitsPassAtOnce::BusyWaitsPassAtOnce() {
    if (g_waitsInstalled.exchange(true)) throw std::logic_error("one BusyWaitsPassAtOnce at a time");
    g_waits = 0;
    g_waitedMicroseconds = 0;
    // A null name finds the current default layer.
    g_realLayer = sqlite3_vfs_find(nullptr);
    // A copy, so every routine but xSleep stays the real layer's; registering it with makeDflt = 1
    // makes it the default for connections opened afterward.
    g_noWaits = *g_realLayer;
    g_noWaits.zName = "kelvarin-busy-waits-pass";
    g_noWaits.xSleep = SleepNoTime;
    sqlite3_vfs_register(&g_noWaits, 1);
}

BusyWaitsPassAtOnce::~BusyWaitsPassAtOnce() {
    sqlite3_vfs_unregister(&g_noWaits);
    // Registering the saved layer again makes it the default; connections already open through the
    // copy keep using g_noWaits, which lives on.
    sqlite3_vfs_register(g_realLayer, 1);
    g_waitsInstalled = false;
}

int BusyWaitsPassAtOnce::Waits() const { return g_waits; }

// Truncates: 2500999 microseconds give 2500 ms.
long long BusyWaitsPassAtOnce::WaitedMs() const { return g_waitedMicroseconds / 1000; }

}  // namespace testsupport
