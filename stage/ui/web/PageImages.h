#pragma once
// The pictures of one page. A picture is loaded only from the app's own pages (the www/ folder
// of the assets, see PageAddress), through the engine's texture cache, asynchronously; its size
// is read from the file's header first, and a picture too large to decode safely (or in a format
// whose header is not understood) is not loaded, nor is a picture that would take the page's
// pictures together past their budget of decoded pixels, nor more than kMaxPictures addresses.
// Remote pictures are not fetched.
//
// Completions that arrive after the page is gone are dropped. Pictures are held while the page
// lives and taken out of the texture cache with it.
#include <map>
#include <string>
#include <vector>

#include "stage/base/Lifetime.h"
#include "stage/base/RefPtr.h"
#include "stage/render/PictureHeader.h"

namespace stage {

class Texture2D;

namespace ui {
namespace web {

class PageImages {
public:
    // Those of every picture decoded (PictureHeader).
    static constexpr int kMaxSide = PictureLimits::kMaxSide;
    static constexpr long long kMaxPixels = PictureLimits::kMaxPixels;
    static constexpr long long kMaxFileBytes = PictureLimits::kMaxFileBytes;
    static constexpr long long kMaxPagePixels = 4096LL * 4096LL;  // all of a page's pictures
    static constexpr size_t kMaxPictures = 256;

    PageImages();
    ~PageImages();
    PageImages(const PageImages&) = delete;
    PageImages& operator=(const PageImages&) = delete;

    // Starts loading the picture at an absolute address, once per address.
    void request(const std::string& address);
    // The loaded picture, or null (not loaded yet, refused, missing or broken).
    const Texture2D* get(const std::string& address) const;
    // Whether a picture arrived since the last call (the page then lays out again).
    bool takeArrivals();
    size_t pendingCount() const;

    // Width and height from a picture file's header (probePictureSize); false when unknown.
    static bool probeSize(const std::vector<unsigned char>& file, int& width, int& height);

private:
    struct State {
        std::map<std::string, RefPtr<Texture2D>> loaded;  // null: refused or failed
        std::map<std::string, std::string> cacheKeys;     // address -> texture cache key
        size_t pending = 0;
        long long pixels = 0;  // of the pictures asked for
        bool arrived = false;
    };
    State state_;
    Lifetime lifetime_;  // the receiver of the page's picture loads
};

}  // namespace web
}  // namespace ui
}  // namespace stage
