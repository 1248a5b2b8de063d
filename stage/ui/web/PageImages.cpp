#include "stage/ui/web/PageImages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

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

bool probeJpeg(std::FILE* f, int& w, int& h) {
    uint8_t b[5];
    if (std::fseek(f, 2, SEEK_SET) != 0) return false;
    for (int segments = 0; segments < 4096; ++segments) {
        if (std::fread(b, 1, 2, f) != 2 || b[0] != 0xFF) return false;
        uint8_t marker = b[1];
        while (marker == 0xFF)  // fill bytes before the marker
            if (std::fread(&marker, 1, 1, f) != 1) return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // markers without a length
        if (std::fread(b, 1, 2, f) != 2) return false;
        uint32_t len = be16(b);
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (std::fread(b, 1, 5, f) != 5) return false;
            h = int(be16(b + 1));
            w = int(be16(b + 3));
            return true;
        }
        if (len < 2 || std::fseek(f, long(len) - 2, SEEK_CUR) != 0) return false;
    }
    return false;
}

// Skips the data sub-blocks that follow a GIF block.
bool skipSubBlocks(std::FILE* f) {
    for (int blocks = 0; blocks < (1 << 20); ++blocks) {
        int n = std::fgetc(f);
        if (n == EOF) return false;
        if (n == 0) return true;
        if (std::fseek(f, n, SEEK_CUR) != 0) return false;
    }
    return false;
}

// The size a GIF decodes to: its logical screen, or the frames when they reach beyond it (a
// decoder makes the frame as large as the frame says, whatever the screen).
bool probeGif(std::FILE* f, const uint8_t* header, int& w, int& h) {
    w = int(le16(header + 6));
    h = int(le16(header + 8));
    long at = 13;
    if (header[10] & 0x80) at += 3L << ((header[10] & 7) + 1);  // the global colour table
    if (std::fseek(f, at, SEEK_SET) != 0) return false;
    int frames = 0;
    while (true) {
        const int block = std::fgetc(f);
        if (block == 0x3B || (block == EOF && frames > 0)) return frames > 0;
        if (block == 0x21) {  // an extension: its label, then data
            if (std::fgetc(f) == EOF || !skipSubBlocks(f)) return false;
        } else if (block == 0x2C) {  // a frame
            uint8_t d[9];
            if (std::fread(d, 1, 9, f) != 9 || ++frames > 4096) return false;
            w = std::max(w, int(le16(d) + le16(d + 4)));
            h = std::max(h, int(le16(d + 2) + le16(d + 6)));
            if ((d[8] & 0x80) && std::fseek(f, 3L << ((d[8] & 7) + 1), SEEK_CUR) != 0) return false;
            if (std::fgetc(f) == EOF || !skipSubBlocks(f)) return false;  // code size, then the picture
        } else {
            return false;
        }
    }
}

}  // namespace

bool PageImages::probeSize(const std::string& path, int& width, int& height) {
    width = height = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t b[32] = {};
    size_t n = std::fread(b, 1, sizeof b, f);
    bool ok = false;
    if (n >= 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        width = int(be32(b + 16) & 0x7FFFFFFF);
        height = int(be32(b + 20) & 0x7FFFFFFF);
        ok = true;
    } else if (n >= 13 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
        ok = probeGif(f, b, width, height);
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
        ok = probeJpeg(f, width, height);
    }
    std::fclose(f);
    return ok && width > 0 && height > 0;
}

PageImages::PageImages(std::string assetsDir) : assetsDir_(std::move(assetsDir)), state_(std::make_shared<State>()) {}

PageImages::~PageImages() {
    TextureCache& cache = TextureCache::getInstance();
    for (auto& [address, texture] : state_->loaded) {
        if (!texture) continue;
        auto key = state_->cacheKeys.find(address);
        if (key != state_->cacheKeys.end() && cache.getTextureForKey(key->second) == texture.get())
            cache.removeTextureForKey(key->second);
    }
    state_->loaded.clear();
}

void PageImages::request(const std::string& address) {
    if (address.empty() || state_->loaded.count(address) || state_->loaded.size() >= kMaxPictures) return;
    state_->loaded[address] = nullptr;
    PageAddress where = classifyAddress(address, assetsDir_);
    if (where.kind != AddressKind::ASSET) return;
    std::FILE* f = std::fopen(where.filePath.c_str(), "rb");
    if (!f) return;
    long bytes = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    std::fclose(f);
    int w = 0, h = 0;
    if (bytes < 0 || bytes > kMaxFileBytes || !probeSize(where.filePath, w, h)) return;
    if (w > kMaxSide || h > kMaxSide || (long long)w * h > kMaxPixels) return;
    // What the page's pictures take together, decoded, counts against its own budget.
    if (state_->pixels + (long long)w * h > kMaxPagePixels) return;
    state_->pixels += (long long)w * h;

    state_->cacheKeys[address] = where.filePath;
    ++state_->pending;
    std::weak_ptr<State> weak = state_;
    std::string key = where.filePath;
    TextureCache::getInstance().addImageAsync(key, [weak, address, key](Texture2D* texture) {
        auto state = weak.lock();
        if (!state) {  // the page went first: the cache need not keep its picture
            TextureCache::getInstance().removeTextureForKey(key);
            return;
        }
        --state->pending;
        if (!texture || texture->isEmpty()) return;
        RefPtr<Texture2D>& slot = state->loaded[address];
        if (slot) return;
        slot.reset(texture);
        state->arrived = true;
    });
}

const Texture2D* PageImages::get(const std::string& address) const {
    auto it = state_->loaded.find(address);
    return it == state_->loaded.end() ? nullptr : it->second.get();
}

bool PageImages::takeArrivals() {
    bool a = state_->arrived;
    state_->arrived = false;
    return a;
}

size_t PageImages::pendingCount() const { return state_->pending; }

}  // namespace web
}  // namespace ui
}  // namespace stage
