#pragma once
// What a picture file's header says about the picture before anything is decoded: its size in
// pixels, and whether it may be decoded at all. A decoder allocates what the header asks for, so
// a small file can ask for gigabytes (a 3.5 MB PNG of 30000 x 30000); every decode of a picture
// (sprites, textures, a page's pictures) is checked here first.
#include <cstddef>
#include <string>
#include <vector>

namespace stage {

struct PictureLimits {
    // The largest side a picture may have: beyond any texture a phone's GPU takes.
    static constexpr int kMaxSide = 8192;
    // The most pixels: 64 MB decoded (RGBA), a few times the largest picture of the assets
    // (4320 x 1080); a decode holds about three copies of it at once.
    static constexpr long long kMaxPixels = 4096LL * 4096LL;
    // The largest file read for a picture: far beyond any picture of that size, compressed.
    static constexpr long long kMaxFileBytes = 32LL << 20;
};

// Width and height from a PNG, GIF, JPEG, BMP or WebP file's header (a GIF: the largest of its
// screen and its frames); false when unknown.
bool probePictureSize(const std::vector<unsigned char>& file, int& width, int& height);

// Why the file may not be decoded ("" when it may): a format whose header is not understood, or
// a picture past PictureLimits. The size is set when the header gives one.
std::string pictureRefusal(const std::vector<unsigned char>& file, int& width, int& height);

}  // namespace stage
