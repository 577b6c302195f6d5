#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The ids of one of main.db's tables whose rows cannot be read (they lie on
// a damaged page), as spans first..last. The copy's statements name them so
// that SQLite never visits those pages: a read that meets a damaged page of
// the attached file fails its statement, and every later write of the
// transaction.
class UnreadableIds {
public:
    struct Span {
        std::int64_t first = 0;
        std::int64_t last = 0;
        bool operator==(const Span&) const = default;
    };

    bool Empty() const { return m_spans.empty(); }
    const std::vector<Span>& Spans() const { return m_spans; }
    bool Holds(std::int64_t id) const;
    // Adds the ids, merging spans that meet.
    void Add(Span span);
    void Clear() { m_spans.clear(); }

    // A condition that is true where `column` (any integer expression that
    // needs no row of the table itself) names an unreadable id: "0" when
    // there is none.
    std::string Holds(const std::string& column) const;
    // The ids lowest < id <= highest of a table read by its ids as `column`
    // (its integer primary key), as a condition SQLite can meet without
    // visiting an unreadable row: the plain range where every unreadable
    // span lies below it; else the readable ids one by one, each sought
    // alone, as a range read stops only at the row after its end, which may
    // be unreadable.
    std::string ReadableRange(const std::string& column, std::int64_t lowest, std::int64_t highest) const;

private:
    std::vector<Span> m_spans;  // ordered, apart
};

// Finds the unreadable ids among lowest < id <= highest by halving: `reads`
// tells whether the rows of lowest < id <= highest can be read, or nothing
// when that could not be told (the file busy): then nothing is known. A
// range read also visits the row after its end, so a readable range may
// fail; ranges of one id are sought alone and tell for certain.
std::optional<std::vector<UnreadableIds::Span>> FindUnreadableIds(
    std::int64_t lowest, std::int64_t highest,
    const std::function<std::optional<bool>(std::int64_t lowest, std::int64_t highest)>& reads);
