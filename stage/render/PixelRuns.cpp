/*
 * Turns each row of an 8-bit level or ARGB picture into packed runs and an index of where each
 * row's runs start. Both public functions share one template and differ in how they find a row and
 * read a pixel's level.
 */
#include "stage/render/PixelRuns.h"

namespace stage {

namespace {

// 0: empty, 1: full, 2: partial.
inline int kindOf(uint32_t level) { return level == 0 ? 0 : level == 255 ? 1 : 2; }

template <class Row, class Level>
void encode(int width, int height, Row row, Level level, std::vector<uint32_t>& runs, std::vector<uint32_t>& rowStart) {
    runs.clear();
    // One entry more than there are rows, so the last row also has an end, and a row of empty
    // pixels has equal start and end.
    rowStart.assign(size_t(height) + 1, 0);
    for (int y = 0; y < height; ++y) {
        rowStart[size_t(y)] = uint32_t(runs.size());
        const auto* p = row(y);
        int x = 0;
        while (x < width) {
            const int kind = kindOf(level(p[x]));
            // Levels 0, 255, 255, 128, 0 give a full run 1 to 3 and a partial run 3 to 4.
            int e = x + 1;
            while (e < width && kindOf(level(p[e])) == kind) ++e;
            if (kind != 0) runs.push_back(uint32_t(x) | (uint32_t(e) << 15) | (kind == 2 ? 1u << 30 : 0u));
            x = e;
        }
    }
    rowStart[size_t(height)] = uint32_t(runs.size());
}

}  // namespace

void encodeRuns(const uint8_t* levels, size_t pitch, int width, int height, std::vector<uint32_t>& runs,
                std::vector<uint32_t>& rowStart) {
    encode(
        width, height, [&](int y) { return levels + size_t(y) * pitch; }, [](uint8_t c) { return uint32_t(c); }, runs,
        rowStart);
}

void encodeAlphaRuns(const uint32_t* argb, size_t pitch, int width, int height, std::vector<uint32_t>& runs,
                     std::vector<uint32_t>& rowStart) {
    const auto* base = reinterpret_cast<const uint8_t*>(argb);
    encode(
        width, height, [&](int y) { return reinterpret_cast<const uint32_t*>(base + size_t(y) * pitch); },
        [](uint32_t p) { return p >> 24; }, runs, rowStart);
}

}  // namespace stage
