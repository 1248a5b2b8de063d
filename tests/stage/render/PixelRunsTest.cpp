// The run encoding that glyph coverage and scaled pictures share: what a row's runs say, from
// 8-bit levels and from ARGB alpha alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/render/PixelRuns.h"

using namespace stage;

namespace {

// The runs of each row written out: "F0-2" a full run over [0, 2), "P3-4" a partial one.
std::vector<std::string> describe(const std::vector<uint32_t>& runs, const std::vector<uint32_t>& rowStart) {
    std::vector<std::string> rows;
    for (size_t y = 0; y + 1 < rowStart.size(); ++y) {
        std::string row;
        for (uint32_t k = rowStart[y]; k < rowStart[y + 1]; ++k) {
            if (!row.empty()) row += ' ';
            row += (runIsPartial(runs[k]) ? "P" : "F") + std::to_string(runBegin(runs[k])) + "-" +
                   std::to_string(runEnd(runs[k]));
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(PixelRunsTest, LevelsAndAlphaGiveTheSameRuns) {
    constexpr int W = 6;
    // Rows: empty; full edge to edge; mixed, ending in a partial pixel; partial, empty, full.
    const std::vector<std::vector<uint8_t>> levels = {
        {0, 0, 0, 0, 0, 0},
        {255, 255, 255, 255, 255, 255},
        {255, 255, 0, 128, 1, 200},
        {7, 0, 0, 255, 255, 0},
    };
    const std::vector<std::string> want = {"", "F0-6", "F0-2 P3-6", "P0-1 F3-5"};

    // Levels with a pitch wider than the row: what lies past the row is never read as pixels.
    constexpr size_t kPitch = 8;
    std::vector<uint8_t> coverage(kPitch * levels.size(), 99);
    std::vector<uint32_t> argb(kPitch * levels.size(), 0x7F000000u);
    for (size_t y = 0; y < levels.size(); ++y)
        for (int x = 0; x < W; ++x) {
            coverage[y * kPitch + size_t(x)] = levels[y][size_t(x)];
            argb[y * kPitch + size_t(x)] = (uint32_t(levels[y][size_t(x)]) << 24) | 0x00123456u;
        }

    std::vector<uint32_t> runs = {1, 2, 3}, rowStart;  // whatever was there before goes
    encodeRuns(coverage.data(), kPitch, W, int(levels.size()), runs, rowStart);
    EXPECT_EQ(describe(runs, rowStart), want);
    encodeAlphaRuns(argb.data(), kPitch * 4, W, int(levels.size()), runs, rowStart);
    EXPECT_EQ(describe(runs, rowStart), want);
    EXPECT_EQ(rowStart.size(), levels.size() + 1);
    EXPECT_EQ(rowStart.back(), runs.size());
}

TEST(PixelRunsTest, TheWidestRowKeepsItsEnd) {
    const int w = kMaxRunWidth - 1;
    std::vector<uint8_t> row(size_t(w), 255);
    row.back() = 40;
    std::vector<uint32_t> runs, rowStart;
    encodeRuns(row.data(), row.size(), w, 1, runs, rowStart);
    EXPECT_EQ(describe(runs, rowStart), std::vector<std::string>{"F0-32766 P32766-32767"});
}

}  // namespace
