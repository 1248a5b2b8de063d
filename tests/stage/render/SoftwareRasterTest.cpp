// The software raster's pixel arithmetic: a colour blended at alpha a over a pixel gives, in every
// channel, (s * a + d * (255 - a)) / 255 rounded down, whatever the other channels hold; fills and
// copies write exactly their span, short or long.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "stage/render/SoftwareRaster.h"

using namespace stage;

namespace {

uint32_t expectedChannel(uint32_t s, uint32_t d, uint32_t a) {
    // Integer division: the reference the raster must match.
    return (s * a + d * (255 - a)) / 255;
}

TEST(SoftwareRasterTest, BlendingMatchesTheFormulaInEveryChannel) {
    // One row of 256 pixels: every destination level in the channel under test, the other two
    // channels at a level of their own (0 and 255 are where a carry between lanes would show).
    struct Case {
        int channel;  // 16: red, 8: green, 0: blue
        uint8_t others;
    };
    const Case cases[] = {{16, 0}, {16, 255}, {8, 0}, {8, 255}, {0, 0}, {0, 255}};
    const uint8_t sources[] = {0, 1, 128, 254, 255};
    for (const Case& c : cases)
        for (uint8_t s : sources)
            for (uint32_t a = 1; a < 255; a += 1) {
                std::vector<uint32_t> row(256);
                for (uint32_t d = 0; d < 256; ++d) {
                    uint32_t p = 0xFF000000u;
                    for (int ch : {16, 8, 0}) p |= uint32_t(ch == c.channel ? d : c.others) << ch;
                    row[d] = p;
                }
                const PixelTarget to{reinterpret_cast<uint8_t*>(row.data()), 256 * 4, 1};
                Color4B colour(c.channel == 16 ? s : c.others, c.channel == 8 ? s : c.others,
                               c.channel == 0 ? s : c.others, uint8_t(a));
                blendRect(to, PixelRect{0, 0, 256, 1}, colour);
                for (uint32_t d = 0; d < 256; ++d) {
                    const uint32_t got = row[d];
                    ASSERT_EQ((got >> c.channel) & 0xFF, expectedChannel(s, d, a))
                        << "channel " << c.channel << " s " << int(s) << " d " << d << " a " << a;
                    for (int ch : {16, 8, 0}) {
                        if (ch == c.channel) continue;
                        ASSERT_EQ((got >> ch) & 0xFF, c.others) << "channel " << ch << " moved, a " << a;
                    }
                    ASSERT_EQ(got >> 24, 0xFFu);
                }
            }
}

TEST(SoftwareRasterTest, FillsAndCopiesWriteExactlyTheirSpan) {
    for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(300)}) {
        std::vector<uint32_t> fill(n + 4, 0x11111111u), copy(n + 4, 0x22222222u), from(n + 4);
        for (size_t i = 0; i < from.size(); ++i) from[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        fillPixels(fill.data() + 2, n, 0xFFABCDEFu);
        copyPixels(copy.data() + 2, from.data() + 2, n);
        for (size_t i = 0; i < n + 4; ++i) {
            const bool inside = i >= 2 && i < n + 2;
            EXPECT_EQ(fill[i], inside ? 0xFFABCDEFu : 0x11111111u) << "n " << n << " at " << i;
            EXPECT_EQ(copy[i], inside ? from[i] : 0x22222222u) << "n " << n << " at " << i;
        }
    }
}

}  // namespace
