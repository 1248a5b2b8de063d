#pragma once
// How close the GPU player's picture is to the software frame of the same moment: the share of
// pixels whose every colour channel is within 8 levels, and the largest average difference (in
// levels, over a block's pixels and colour channels) of any 16 x 16 block. The bound the phone's
// pictures keep: at least 99.5 % of the pixels within 8 levels, and no block above 32 on average,
// so that a missing glyph, a wrong colour or a misplaced card fails while filtering and rounding
// at edges pass.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace hosttest {

struct Fidelity {
    double withinShare = 0;  // pixels within kLevels in every channel
    double worstBlock = 0;   // levels, the largest mean difference of a block
    int worstX = 0, worstY = 0;
    bool sameSize = false;

    static constexpr int kLevels = 8;
    static constexpr double kMinShare = 0.995;
    static constexpr int kBlock = 16;
    static constexpr double kMaxBlock = 32;

    bool ok() const { return sameSize && withinShare >= kMinShare && worstBlock <= kMaxBlock; }
    std::string describe() const {
        std::ostringstream s;
        if (!sameSize) return "pictures of different sizes";
        s << withinShare * 100 << " % of the pixels within " << kLevels << " levels, worst 16 x 16 block " << worstBlock
          << " levels on average at (" << worstX << ", " << worstY << ")";
        return s.str();
    }
};

// a and b: RGBA rows top to bottom, w x h.
inline Fidelity compareFidelity(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
    Fidelity f;
    const size_t n = size_t(w) * size_t(h);
    if (w <= 0 || h <= 0 || a.size() != n * 4 || b.size() != n * 4) return f;
    f.sameSize = true;
    size_t within = 0;
    const int bw = (w + Fidelity::kBlock - 1) / Fidelity::kBlock, bh = (h + Fidelity::kBlock - 1) / Fidelity::kBlock;
    std::vector<uint64_t> sums(size_t(bw) * size_t(bh), 0), counts(sums.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
            int worst = 0, sum = 0;
            for (int k = 0; k < 3; ++k) {
                const int d = std::abs(int(a[i + size_t(k)]) - int(b[i + size_t(k)]));
                worst = std::max(worst, d);
                sum += d;
            }
            if (worst <= Fidelity::kLevels) ++within;
            const size_t blk = size_t(y / Fidelity::kBlock) * size_t(bw) + size_t(x / Fidelity::kBlock);
            sums[blk] += uint64_t(sum);
            counts[blk] += 3;
        }
    }
    f.withinShare = double(within) / double(n);
    for (size_t k = 0; k < sums.size(); ++k) {
        const double mean = double(sums[k]) / double(counts[k]);
        if (mean > f.worstBlock) {
            f.worstBlock = mean;
            f.worstX = int(k % size_t(bw)) * Fidelity::kBlock;
            f.worstY = int(k / size_t(bw)) * Fidelity::kBlock;
        }
    }
    return f;
}

}  // namespace hosttest
