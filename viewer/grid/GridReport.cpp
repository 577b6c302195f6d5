/*
 * Packs a GridReport into a flat run of 32-bit integers and reads it back. The layout is a
 * seven-word header (version, current id, filtering flag, four list lengths) followed by the four
 * id lists back to back. Decoding checks the version, then each count against the words left, then
 * that nothing trails the last list. It returns nothing on any mismatch.
 */
#include "GridReport.h"

#include <cstring>

namespace grid_report {

namespace {

// Layout: version, current id, filtering, the four counts, then the four
// id lists in the order of the counts.
constexpr std::int32_t kVersion = 2;
constexpr std::size_t kLists = 4;
// 3 + 4 = 7 header words, so the smallest accepted report is 28 bytes with all four lists empty.
constexpr std::size_t kHeader = 3 + kLists;

void Append(std::vector<std::int32_t>& out, const std::vector<int>& ids) {
    for (int id : ids) out.push_back(static_cast<std::int32_t>(id));
}

}  // namespace

std::vector<std::int32_t> EncodeGridReport(const GridReport& report) {
    std::vector<std::int32_t> out{kVersion,
                                  report.currentId,
                                  report.filtering ? 1 : 0,
                                  static_cast<std::int32_t>(report.rowIds.size()),
                                  static_cast<std::int32_t>(report.visibleIds.size()),
                                  static_cast<std::int32_t>(report.selectedIds.size()),
                                  static_cast<std::int32_t>(report.drawnIds.size())};
    Append(out, report.rowIds);
    Append(out, report.visibleIds);
    Append(out, report.selectedIds);
    Append(out, report.drawnIds);
    return out;
}

std::optional<GridReport> DecodeGridReport(const void* data, std::size_t size) {
    if (!data || size % sizeof(std::int32_t) != 0 || size < kHeader * sizeof(std::int32_t)) return std::nullopt;
    std::vector<std::int32_t> words(size / sizeof(std::int32_t));
    // Copying into a vector of int32 gives aligned words whatever the alignment of the incoming
    // buffer.
    std::memcpy(words.data(), data, size);
    if (words[0] != kVersion) return std::nullopt;
    GridReport report;
    report.currentId = words[1];
    report.filtering = words[2] != 0;
    std::size_t at = kHeader;
    std::vector<int>* lists[kLists] = {&report.rowIds, &report.visibleIds, &report.selectedIds, &report.drawnIds};
    for (std::size_t i = 0; i < kLists; ++i) {
        const std::int32_t count = words[3 + i];
        // Comparing the count with the words left, rather than at + count with the size, cannot
        // overflow. For example, a count of 0x7FFFFFFF against 9 remaining words is refused.
        if (count < 0 || static_cast<std::size_t>(count) > words.size() - at) return std::nullopt;
        lists[i]->assign(words.begin() + static_cast<std::ptrdiff_t>(at),
                         words.begin() + static_cast<std::ptrdiff_t>(at) + count);
        at += static_cast<std::size_t>(count);
    }
    if (at != words.size()) return std::nullopt;
    return report;
}

}  // namespace grid_report
