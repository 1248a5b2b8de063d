#include "stage/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "stage/base/RefPtr.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/base/Log.h"
#include "stage/render/PictureHeader.h"
#include "stage/render/PngDecode.h"
#include "stage/render/Renderer.h"

namespace stage {

namespace {
std::atomic<unsigned> g_nextTextureId{1};

void initImageLoaders() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// The loader thread and the main thread (a synchronous load) both decode. SDL's pixel-format
// cache, which every conversion below goes through, is shared between them and guarded only by
// SDL's own spin lock, which the thread checker cannot see; one decode at a time keeps SDL's
// shared state to one thread at once. A decode takes a few milliseconds, so a synchronous load
// waits at most that long for the loader.
std::mutex g_decodeMutex;
}  // namespace

namespace {

// One line for a picture that is not drawn, naming its file.
void refuse(const std::string& fullPath, const std::string& why) {
    logWarning("picture", "%s: %s; not drawn", fullPath.c_str(), why.c_str());
}

// Every other format, through SDL_image, from the file in memory.
bool decodeWithSdl(const std::vector<unsigned char>& file, const std::string& fullPath, int& width, int& height,
                   std::vector<uint8_t>& rgba, std::string& error) {
    initImageLoaders();
    std::lock_guard<std::mutex> lock(g_decodeMutex);
    SDL_RWops* stream = SDL_RWFromConstMem(file.data(), int(file.size()));
    if (!stream) {
        error = SDL_GetError();
        return false;
    }
    const size_t dot = fullPath.rfind('.');
    const std::string type = dot == std::string::npos ? std::string() : fullPath.substr(dot + 1);
    SDL_Surface* loaded = IMG_LoadTyped_RW(stream, 1, type.c_str());
    SDL_Surface* conv = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (!conv) error = IMG_GetError();
    if (loaded) SDL_FreeSurface(loaded);
    if (!conv) return false;
    bool ok = conv->w > 0 && conv->h > 0;
    if (ok) {
        width = conv->w;
        height = conv->h;
        rgba.resize(size_t(width) * height * 4);
        SDL_LockSurface(conv);
        for (int y = 0; y < height; ++y) {
            const auto* row = static_cast<const uint8_t*>(conv->pixels) + size_t(y) * conv->pitch;
            std::copy(row, row + size_t(width) * 4, rgba.begin() + ptrdiff_t(size_t(y) * width * 4));
        }
        SDL_UnlockSurface(conv);
    } else {
        error = "no pixels";
    }
    SDL_FreeSurface(conv);
    return ok;
}

}  // namespace

bool decodeImageFile(const std::string& fullPath, int& width, int& height, std::vector<uint8_t>& rgba) {
    width = height = 0;
    rgba.clear();
    if (fullPath.empty()) return false;
    const FileUtils& files = FileUtils::instance();
    const long long bytes = files.fileSize(fullPath);
    if (bytes < 0) {
        refuse(fullPath, "no such file");
        return false;
    }
    if (bytes > PictureLimits::kMaxFileBytes) {
        refuse(fullPath, std::to_string(bytes) + " bytes, more than the " +
                             std::to_string(PictureLimits::kMaxFileBytes) + " a picture file may have");
        return false;
    }
    const std::vector<unsigned char> file = files.getDataFromFile(fullPath);
    if (file.empty()) {
        refuse(fullPath, bytes == 0 ? "an empty file" : "it cannot be read");
        return false;
    }
    // The decoder allocates what the header asks for: its size is checked first.
    int w = 0, h = 0;
    const std::string refusal = pictureRefusal(file, w, h);
    if (!refusal.empty()) {
        refuse(fullPath, refusal);
        return false;
    }
    std::string error;
    const bool png = file[0] == 0x89 && file[1] == 'P';
    const bool ok = png ? decodePng(file.data(), file.size(), width, height, rgba, error)
                        : decodeWithSdl(file, fullPath, width, height, rgba, error);
    if (!ok || width > w || height > h) {
        refuse(fullPath, ok ? "its pixels are larger than its header says" : "damaged (" + error + ")");
        width = height = 0;
        rgba.clear();
        return false;
    }
    return true;
}

Texture2D* Texture2D::createWithRGBA(int width, int height, std::vector<uint8_t> rgba, const std::string& path,
                                     float contentScale) {
    auto* t = new Texture2D();
    t->id_ = g_nextTextureId++;
    t->path_ = path;
    t->scale_ = contentScale > 0.f ? contentScale : 1.f;
    if (width > 0 && height > 0 && rgba.size() == size_t(width) * height * 4) {
        t->width_ = width;
        t->height_ = height;
        t->pixels_ = std::move(rgba);
        bool opaque = true;
        for (size_t i = 3; i < t->pixels_.size(); i += 4) {
            if (t->pixels_[i] != 255) {
                opaque = false;
                break;
            }
        }
        t->opaque_ = opaque;
        const uint8_t* px = t->pixels_.data();
        const size_t count = size_t(width) * size_t(height);
        size_t same = 1;
        while (same < count && std::memcmp(px + same * 4, px, 4) == 0) ++same;
        t->oneColor_ = same == count;
        if (t->oneColor_) t->color_ = Color4B(px[0], px[1], px[2], px[3]);
    }
    return autoreleased(t);
}

Texture2D* Texture2D::createEmpty(const std::string& path) { return createWithRGBA(0, 0, {}, path); }

Texture2D* Texture2D::createWithFile(const std::string& file) {
    return createWithFile(file, file.empty() ? std::string() : FileUtils::instance().fullPathForFilename(file), 1.f);
}

Texture2D* Texture2D::createWithFile(const std::string& file, const std::string& fullPath, float contentScale) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!decodeImageFile(fullPath, w, h, rgba)) return createEmpty(file);
    return createWithRGBA(w, h, std::move(rgba), file, contentScale);
}

Texture2D::~Texture2D() {
    // Renderers let go of the copies they keep of it.
    Renderer::notifyTextureReleased(id_);
}

Texture2D* Texture2D::getGrayscale() const {
    if (!gray_) {
        std::vector<uint8_t> px(pixels_.size());
        for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
            // Rec. 601 luminance, integer weights summing to 256.
            unsigned l = (77u * pixels_[i] + 150u * pixels_[i + 1] + 29u * pixels_[i + 2]) >> 8;
            px[i] = px[i + 1] = px[i + 2] = uint8_t(l);
            px[i + 3] = pixels_[i + 3];
        }
        gray_.reset(createWithRGBA(width_, height_, std::move(px), path_, scale_));
    }
    return gray_.get();
}

}  // namespace stage
