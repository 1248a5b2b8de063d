#pragma once
// PNG files written byte by byte at test time, of any colour type and bit depth, with any header
// (one that asks for more pixels than the data holds, too): the pixel data goes into stored
// (uncompressed) deflate blocks, so no compressor is needed.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testpng {

struct Chunk {
    std::string type;
    std::string data;
};

inline std::string be32(uint32_t v) {
    return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

inline std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return be32(uint32_t(data.size())) + body + be32(SDL_crc32(0, body.data(), body.size()));
}

// A zlib stream of `raw` in stored blocks.
inline std::string zlibStored(const std::string& raw) {
    std::string z = "\x78\x01";
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        z += char(last ? 1 : 0);
        z += char(n & 0xFF);
        z += char(n >> 8);
        z += char(~n & 0xFF);
        z += char((~n >> 8) & 0xFF);
        z.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return z + be32(b << 16 | a);
}

// A PNG of the given header whose IDAT holds `raw` (the filtered scanlines: each row a filter
// byte, 0, then its bytes); `extra` chunks (PLTE, tRNS) come before the pixels.
inline std::string file(uint32_t w, uint32_t h, int bitDepth, int colourType, const std::string& raw,
                        const std::vector<Chunk>& extra = {}, bool interlaced = false) {
    std::string ihdr = be32(w) + be32(h);
    ihdr += char(bitDepth);
    ihdr += char(colourType);
    ihdr += '\0';  // deflate
    ihdr += '\0';  // adaptive filtering
    ihdr += char(interlaced ? 1 : 0);
    std::string png = "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr);
    for (const Chunk& c : extra) png += chunk(c.type, c.data);
    return png + chunk("IDAT", zlibStored(raw)) + chunk("IEND", "");
}

// Scanlines of h rows of `rowBytes` bytes each, from byte(x, y), every row unfiltered.
template <class Byte>
std::string rows(uint32_t h, uint32_t rowBytes, Byte byte) {
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw += '\0';
        for (uint32_t x = 0; x < rowBytes; ++x) raw += char(byte(x, y));
    }
    return raw;
}

}  // namespace testpng
