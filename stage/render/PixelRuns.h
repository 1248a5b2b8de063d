#pragma once
// Runs of a picture's rows, for drawing it without reading pixels that show nothing: per row,
// the runs of fully covered pixels (level 255) and of partly covered ones; empty pixels (level 0)
// are left out. A run is packed in one word, x0 | x1 << 15 | partial << 30 (x1 exclusive), so
// rows must be narrower than kMaxRunWidth pixels; row y has runs[rowStart[y] .. rowStart[y + 1]).
// Glyph coverage and the alpha of scaled pictures are both described this way.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace stage {

constexpr int kMaxRunWidth = 1 << 15;

inline int runBegin(uint32_t run) { return int(run & 0x7FFF); }
inline int runEnd(uint32_t run) { return int((run >> 15) & 0x7FFF); }
inline bool runIsPartial(uint32_t run) { return (run >> 30) != 0; }

// From 8-bit levels (glyph coverage): `pitch` bytes from one row to the next.
void encodeRuns(const uint8_t* levels, size_t pitch, int width, int height, std::vector<uint32_t>& runs,
                std::vector<uint32_t>& rowStart);
// From the alpha of ARGB8888 pixels (alpha in the top byte): `pitch` bytes from one row to the next.
void encodeAlphaRuns(const uint32_t* argb, size_t pitch, int width, int height, std::vector<uint32_t>& runs,
                     std::vector<uint32_t>& rowStart);

}  // namespace stage
