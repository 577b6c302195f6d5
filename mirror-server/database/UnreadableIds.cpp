#include "UnreadableIds.h"

#include <algorithm>

#include "Utf8SqlText.h"

bool UnreadableIds::Holds(std::int64_t id) const {
    return std::any_of(m_spans.begin(), m_spans.end(),
                       [id](const Span& span) { return span.first <= id && id <= span.last; });
}

void UnreadableIds::Add(Span span) {
    std::vector<Span> merged;
    for (const Span& each : m_spans) {
        // Spans that overlap or touch become one.
        if (each.last + 1 < span.first || span.last + 1 < each.first) {
            merged.push_back(each);
        } else {
            span = {std::min(span.first, each.first), std::max(span.last, each.last)};
        }
    }
    merged.push_back(span);
    std::sort(merged.begin(), merged.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
    m_spans = std::move(merged);
}

std::string UnreadableIds::Holds(const std::string& column) const {
    if (m_spans.empty()) return "0";
    std::string text = "(";
    for (std::size_t i = 0; i < m_spans.size(); ++i) {
        if (i > 0) text += " or ";
        text += column + " between " + SqlNumber(m_spans[i].first) + " and " + SqlNumber(m_spans[i].last);
    }
    return text + ")";
}

std::string UnreadableIds::ReadableRange(const std::string& column, std::int64_t lowest, std::int64_t highest) const {
    const bool allBelow =
        std::all_of(m_spans.begin(), m_spans.end(), [lowest](const Span& span) { return span.last <= lowest; });
    if (allBelow)
        return "(" + column + " > " + SqlNumber(lowest) + " and " + column + " <= " + SqlNumber(highest) + ")";
    return column + " in (with recursive ids(i) as (select " + SqlNumber(lowest + 1) +
           " union all select i + 1 from ids where i < " + SqlNumber(highest) + ") select i from ids where not " +
           Holds("i") + ")";
}

namespace {

// Splits until each failing range is one id; false once a read could not
// tell.
bool Halve(std::int64_t lowest, std::int64_t highest,
           const std::function<std::optional<bool>(std::int64_t, std::int64_t)>& reads,
           std::vector<UnreadableIds::Span>& found) {
    if (lowest >= highest) return true;
    const std::optional<bool> readable = reads(lowest, highest);
    if (!readable) return false;
    if (*readable) return true;
    if (highest - lowest == 1) {
        if (!found.empty() && found.back().last + 1 == highest) {
            found.back().last = highest;
        } else {
            found.push_back({highest, highest});
        }
        return true;
    }
    const std::int64_t middle = lowest + (highest - lowest) / 2;
    return Halve(lowest, middle, reads, found) && Halve(middle, highest, reads, found);
}

}  // namespace

std::optional<std::vector<UnreadableIds::Span>> FindUnreadableIds(
    std::int64_t lowest, std::int64_t highest,
    const std::function<std::optional<bool>(std::int64_t lowest, std::int64_t highest)>& reads) {
    std::vector<UnreadableIds::Span> found;
    if (!Halve(lowest, highest, reads, found)) return std::nullopt;
    return found;
}
