/*
 * Test helper that damages, in the raw file bytes, the Messages table's leaf page that a given row
 * id leads to. It reads the table's root page and the page size through SQL, then walks the b-tree
 * in an in-memory copy of the file. It overwrites that leaf with a fixed pattern, writes the whole
 * file back and returns the lowest and highest row ids the leaf held.
 */
#include "MessagesLeafScribble.h"

#include <algorithm>
#include <stdexcept>

#include "HistoryDb.h"
#include "TempDir.h"

namespace {

// Page-type flags from the first byte of a SQLite b-tree page: interior and leaf pages of a table
// b-tree.
constexpr unsigned char kInteriorTablePage = 0x05;
constexpr unsigned char kLeafTablePage = 0x0D;

// Reads `n` bytes as an unsigned big-endian number, e.g. 0x01 0x00 gives 256.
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
        // The ninth byte keeps all eight of its bits, so nine bytes hold 64 bits; e.g. 0x81 0x00
        // gives (1 << 7) | 0 = 128.
        if (i == 8) return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) break;
    }
    return value;
}

}  // namespace

MessagesLeaf ScribbleMessagesLeafHolding(const std::wstring& path, long long rowid) {
    const size_t root = static_cast<size_t>(std::stoll(testsupport::QueryHistoryValue(
        path, L"select rootpage from sqlite_master where type = 'table' and name = 'Messages'")));
    const size_t pageSize = static_cast<size_t>(std::stoll(testsupport::QueryHistoryValue(path, L"pragma page_size")));
    std::string bytes = testsupport::ReadFileBytes(path);
    const auto page = [&](size_t number) {
        // Page numbers start at 1, and page N spans bytes (N-1)*pageSize up to N*pageSize; page 0
        // or one past the end of the file throws.
        if (number == 0 || number * pageSize > bytes.size())
            throw std::runtime_error("no page " + std::to_string(number));
        return reinterpret_cast<unsigned char*>(bytes.data()) + (number - 1) * pageSize;
    };
    // Down the interior pages: each cell holds a child's page number and
    // the highest row id below it; the right-most child comes last.
    size_t number = root;
    while (page(number)[0] == kInteriorTablePage) {
        const unsigned char* interior = page(number);
        // The right-most child pointer sits at offset 8 of the 12-byte interior header, and it is
        // kept when the row id exceeds every cell's key.
        size_t child = BigEndian(interior + 8, 4);
        const size_t cells = BigEndian(interior + 3, 2);
        for (size_t i = 0; i < cells; ++i) {
            const unsigned char* cell = interior + BigEndian(interior + 12 + 2 * i, 2);
            const unsigned char* key = cell + 4;
            // The first key at or above the row id picks its child, e.g. keys 50 and 120 with row
            // id 80 pick the second cell's child.
            if (rowid <= Varint(key)) {
                child = BigEndian(cell, 4);
                break;
            }
        }
        number = child;
    }
    unsigned char* leaf = page(number);
    const size_t cells = BigEndian(leaf + 3, 2);
    // The leaf must not be the root, so the table spans several pages and the root stays readable
    // after the scribble.
    if (leaf[0] != kLeafTablePage || number == root || cells == 0)
        throw std::runtime_error("no leaf page of several holds the Messages row " + std::to_string(rowid));
    MessagesLeaf held;
    for (size_t i = 0; i < cells; ++i) {
        // Leaf headers are 8 bytes, so cell pointers start at offset 8; each cell begins with its
        // payload size and then its row id.
        const unsigned char* cell = leaf + BigEndian(leaf + 8 + 2 * i, 2);
        Varint(cell);  // the payload's size
        const long long id = Varint(cell);
        held.lowest = i == 0 ? id : std::min(held.lowest, id);
        held.highest = std::max(held.highest, id);
    }
    // A pattern no page of SQLite's holds.
    for (size_t i = 0; i < pageSize; ++i) leaf[i] = static_cast<unsigned char>(0xA5 ^ (i * 7));
    testsupport::WriteFileBytes(path, bytes);
    return held;
}
