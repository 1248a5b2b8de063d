/*
 * Keeps one map slot per picture address, and the slot's state drives everything else. A request
 * first claims an empty slot, then runs its checks from cheap to costly, and only then hands the
 * file to the texture cache. The cache's callback fills the slot and raises a flag, which the page
 * polls before reading pictures.
 */
#include "stage/ui/web/PageImages.h"

#include <vector>

#include "stage/platform/storage/FileUtils.h"

#include "stage/base/RefPtr.h"
#include "stage/render/PictureHeader.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"
#include "stage/ui/web/PageAddress.h"

namespace stage {
namespace ui {
namespace web {

bool PageImages::probeSize(const std::vector<unsigned char>& file, int& width, int& height) {
    return probePictureSize(file, width, height);
}

PageImages::PageImages() = default;

PageImages::~PageImages() {
    TextureCache& cache = TextureCache::instance();
    for (auto& [address, texture] : state_.loaded) {
        if (!texture) continue;
        auto key = state_.cacheKeys.find(address);
        // The pointer comparison leaves the entry alone if the key now holds a different texture.
        if (key != state_.cacheKeys.end() && cache.getTextureForKey(key->second) == texture.get())
            cache.removeTextureForKey(key->second);
    }
    state_.loaded.clear();
}

void PageImages::request(const std::string& address) {
    if (address.empty() || state_.loaded.count(address) || state_.loaded.size() >= kMaxPictures) return;
    // Claimed before the checks, so a refused address is not tried again, yet it still counts
    // towards kMaxPictures.
    state_.loaded[address] = nullptr;
    PageAddress where = classifyAddress(address);
    if (where.kind != AddressKind::ASSET) return;
    const FileUtils& files = FileUtils::instance();
    const long long bytes = files.fileSize(where.filePath);
    if (bytes < 0 || bytes > kMaxFileBytes) return;
    int w = 0, h = 0;
    if (!probeSize(files.getDataFromFile(where.filePath), w, h)) return;
    if (w > kMaxSide || h > kMaxSide || (long long)w * h > kMaxPixels) return;
    // What the page's pictures take together, decoded, counts against its own budget.
    if (state_.pixels + (long long)w * h > kMaxPagePixels) return;
    // Charged at request time, so loads still pending count too; a failed load is not refunded.
    // Sixteen pictures of 1024 by 1024 use up the 16,777,216 pixels exactly.
    state_.pixels += (long long)w * h;

    state_.cacheKeys[address] = where.filePath;
    ++state_.pending;
    std::string key = where.filePath;
    // Main thread only, like the page: while the reference is alive the page is there.
    TextureCache::instance().addImageAsync(key, [this, page = lifetime_.ref(), address, key](Texture2D* texture) {
        // Must come before any use of state_, since this dangles once the page is destroyed.
        if (!page.alive()) {  // the page went first: the cache need not keep its picture
            TextureCache::instance().removeTextureForKey(key);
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

// Reading clears the flag, so several arrivals between two calls yield a single true.
bool PageImages::takeArrivals() {
    bool a = state_.arrived;
    state_.arrived = false;
    return a;
}

size_t PageImages::pendingCount() const { return state_.pending; }

}  // namespace web
}  // namespace ui
}  // namespace stage
