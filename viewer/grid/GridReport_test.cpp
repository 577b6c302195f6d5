/*
 * Checks that reports survive a round trip through encoding and raw bytes. It also checks that
 * decoding refuses each malformed input derived from one good encoding: too short, not a multiple
 * of four bytes, wrong version, bad counts, trailing ids, or a null pointer.
 */
#include "GridReport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using grid_report::DecodeGridReport;
using grid_report::EncodeGridReport;
using grid_report::GridReport;

// Views the encoded words as bytes in host order, which is the form DecodeGridReport receives.
std::vector<std::uint8_t> Bytes(const std::vector<std::int32_t>& words) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(words.data());
    return std::vector<std::uint8_t>(first, first + words.size() * sizeof(std::int32_t));
}

TEST(GridReport, ComesBackAsItWasSent) {
    const std::vector<GridReport> cases = {
        {},
        {{1, 2, 3, 4}, {2, 3}, {3}, 3, false, {}},
        {{-1, 90001, 90002}, {}, {90001, 90002}, -1, true, {}},
        {{5, 6, 7}, {6, 7}, {}, 7, false, {6, 7}},
    };
    for (const GridReport& report : cases) {
        const std::vector<std::uint8_t> bytes = Bytes(EncodeGridReport(report));
        const auto back = DecodeGridReport(bytes.data(), bytes.size());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->rowIds, report.rowIds);
        EXPECT_EQ(back->visibleIds, report.visibleIds);
        EXPECT_EQ(back->selectedIds, report.selectedIds);
        EXPECT_EQ(back->currentId, report.currentId);
        EXPECT_EQ(back->filtering, report.filtering);
        EXPECT_EQ(back->drawnIds, report.drawnIds);
    }
}

TEST(GridReport, RefusesWhatIsNotAWholeReport) {
    // The header words are 2, 8, 0, 2, 1, 0, 1 followed by ids 7, 8, 8, 8, so the report is 7 + 4
    // = 11 words. Index 3 is the row count and index 5 the selected count.
    const std::vector<std::int32_t> good = EncodeGridReport({{7, 8}, {8}, {}, 8, false, {8}});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::int32_t> otherVersion = good;
    otherVersion[0] = 1;  // the layout before the drawn rows
    std::vector<std::int32_t> negative = good;
    negative[5] = -1;
    std::vector<std::int32_t> tooMany = good;
    tooMany[3] = 0x7FFFFFFF;
    std::vector<std::int32_t> trailing = good;
    trailing.push_back(9);
    std::vector<std::uint8_t> ragged = Bytes(good);
    ragged.pop_back();
    std::vector<std::uint8_t> cut = Bytes(good);
    // 12 bytes is three words, short of the 28-byte header.
    cut.resize(12);
    const std::vector<Case> cases = {
        {"empty", {}},
        {"header cut short", cut},
        {"not whole integers", ragged},
        {"another layout", Bytes(otherVersion)},
        {"a negative count", Bytes(negative)},
        {"more ids counted than sent", Bytes(tooMany)},
        {"ids beyond the counts", Bytes(trailing)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeGridReport(c.bytes.data(), c.bytes.size()).has_value()) << c.what;
    }
    // A null pointer is refused before anything is read.
    EXPECT_FALSE(DecodeGridReport(nullptr, 24).has_value());
}

}  // namespace
