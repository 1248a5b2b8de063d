#include "stage/ui/web/PageImages.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "stage/platform/storage/FileUtils.h"

#include "stage/base/RefPtr.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"
#include "stage/ui/web/PageAddress.h"

namespace stage {
namespace ui {
namespace web {

namespace {

uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le24(const uint8_t* p) { return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

bool probeJpeg(const std::vector<unsigned char>& file, int& w, int& h) {
    size_t at = 2;
    auto byte = [&](uint8_t& out) {
        if (at >= file.size()) return false;
        out = file[at++];
        return true;
    };
    for (int segments = 0; segments < 4096; ++segments) {
        uint8_t ff = 0, marker = 0;
        if (!byte(ff) || ff != 0xFF || !byte(marker)) return false;
        while (marker == 0xFF)  // fill bytes before the marker
            if (!byte(marker)) return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // markers without a length
        if (at + 2 > file.size()) return false;
        uint32_t len = be16(file.data() + at);
        at += 2;
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 5 > file.size()) return false;
            h = int(be16(file.data() + at + 1));
            w = int(be16(file.data() + at + 3));
            return true;
        }
        if (len < 2) return false;
        at += len - 2;
    }
    return false;
}

// Skips the data sub-blocks that follow a GIF block, from at; false when the file ends first.
bool skipSubBlocks(const std::vector<unsigned char>& file, size_t& at) {
    for (int blocks = 0; blocks < (1 << 20); ++blocks) {
        if (at >= file.size()) return false;
        const size_t n = file[at++];
        if (n == 0) return true;
        at += n;
    }
    return false;
}

// The size a GIF decodes to: its logical screen, or the frames when they reach beyond it (a
// decoder makes the frame as large as the frame says, whatever the screen).
bool probeGif(const std::vector<unsigned char>& file, const uint8_t* header, int& w, int& h) {
    w = int(le16(header + 6));
    h = int(le16(header + 8));
    size_t at = 13;
    if (header[10] & 0x80) at += size_t(3) << ((header[10] & 7) + 1);  // the global colour table
    int frames = 0;
    while (true) {
        if (at >= file.size()) return frames > 0;
        const int block = file[at++];
        if (block == 0x3B) return frames > 0;
        if (block == 0x21) {  // an extension: its label, then data
            if (++at > file.size() || !skipSubBlocks(file, at)) return false;
        } else if (block == 0x2C) {  // a frame
            if (at + 9 > file.size() || ++frames > 4096) return false;
            const uint8_t* d = file.data() + at;
            at += 9;
            w = std::max(w, int(le16(d) + le16(d + 4)));
            h = std::max(h, int(le16(d + 2) + le16(d + 6)));
            if (d[8] & 0x80) at += size_t(3) << ((d[8] & 7) + 1);              // the frame's colour table
            if (++at > file.size() || !skipSubBlocks(file, at)) return false;  // code size, then the picture
        } else {
            return false;
        }
    }
}

}  // namespace

bool PageImages::probeSize(const std::vector<unsigned char>& file, int& width, int& height) {
    width = height = 0;
    uint8_t b[32] = {};
    const size_t n = std::min(file.size(), sizeof b);
    std::copy(file.begin(), file.begin() + ptrdiff_t(n), b);
    bool ok = false;
    if (n >= 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        width = int(be32(b + 16) & 0x7FFFFFFF);
        height = int(be32(b + 20) & 0x7FFFFFFF);
        ok = true;
    } else if (n >= 13 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
        ok = probeGif(file, b, width, height);
    } else if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
        width = int(le32(b + 18) & 0x7FFFFFFF);
        int32_t hh = int32_t(le32(b + 22));
        height = hh == INT32_MIN ? 0 : (hh < 0 ? -hh : hh);
        ok = true;
    } else if (n >= 30 && b[0] == 'R' && b[8] == 'W' && b[9] == 'E' && b[12] == 'V' && b[13] == 'P' && b[14] == '8') {
        if (b[15] == ' ') {  // lossy
            width = int(le16(b + 26) & 0x3FFF);
            height = int(le16(b + 28) & 0x3FFF);
        } else if (b[15] == 'L') {  // lossless
            uint32_t bits = le32(b + 21);
            width = int((bits & 0x3FFF) + 1);
            height = int(((bits >> 14) & 0x3FFF) + 1);
        } else if (b[15] == 'X') {  // extended
            width = int(le24(b + 24) + 1);
            height = int(le24(b + 27) + 1);
        }
        ok = width > 0;
    } else if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        ok = probeJpeg(file, width, height);
    }
    return ok && width > 0 && height > 0;
}

PageImages::PageImages() = default;

PageImages::~PageImages() {
    TextureCache& cache = TextureCache::getInstance();
    for (auto& [address, texture] : state_.loaded) {
        if (!texture) continue;
        auto key = state_.cacheKeys.find(address);
        if (key != state_.cacheKeys.end() && cache.getTextureForKey(key->second) == texture.get())
            cache.removeTextureForKey(key->second);
    }
    state_.loaded.clear();
}

void PageImages::request(const std::string& address) {
    if (address.empty() || state_.loaded.count(address) || state_.loaded.size() >= kMaxPictures) return;
    state_.loaded[address] = nullptr;
    PageAddress where = classifyAddress(address);
    if (where.kind != AddressKind::ASSET) return;
    const FileUtils& files = FileUtils::getInstance();
    const long long bytes = files.fileSize(where.filePath);
    if (bytes < 0 || bytes > kMaxFileBytes) return;
    int w = 0, h = 0;
    if (!probeSize(files.getDataFromFile(where.filePath), w, h)) return;
    if (w > kMaxSide || h > kMaxSide || (long long)w * h > kMaxPixels) return;
    // What the page's pictures take together, decoded, counts against its own budget.
    if (state_.pixels + (long long)w * h > kMaxPagePixels) return;
    state_.pixels += (long long)w * h;

    state_.cacheKeys[address] = where.filePath;
    ++state_.pending;
    std::string key = where.filePath;
    // Main thread only, like the page: while the reference is alive the page is there.
    TextureCache::getInstance().addImageAsync(key, [this, page = lifetime_.ref(), address, key](Texture2D* texture) {
        if (!page.alive()) {  // the page went first: the cache need not keep its picture
            TextureCache::getInstance().removeTextureForKey(key);
            return;
        }
        --state_.pending;
        if (!texture || texture->isEmpty()) return;
        RefPtr<Texture2D>& slot = state_.loaded[address];
        if (slot) return;
        slot.reset(texture);
        state_.arrived = true;
    });
}

const Texture2D* PageImages::get(const std::string& address) const {
    auto it = state_.loaded.find(address);
    return it == state_.loaded.end() ? nullptr : it->second.get();
}

bool PageImages::takeArrivals() {
    bool a = state_.arrived;
    state_.arrived = false;
    return a;
}

size_t PageImages::pendingCount() const { return state_.pending; }

}  // namespace web
}  // namespace ui
}  // namespace stage
