#include "stage/render/FrameRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stage/render/GlyphCache.h"

namespace stage {

namespace {

// The encoder is handed a stream on a file of ours: it does not look at what closing its own
// file says, and a full disk shows only there (the buffered writes before all succeed). Every
// write, the flush and the close are checked here.
bool writePng(SDL_Surface* picture, const std::string& pngPath) {
    bool ok = false;
    if (std::FILE* out = std::fopen(pngPath.c_str(), "wb")) {
        if (SDL_RWops* rw = SDL_RWFromFP(out, SDL_FALSE)) {
            ok = IMG_SavePNG_RW(picture, rw, 0) == 0;
            SDL_RWclose(rw);  // the stream only: the file stays open
        }
        ok = std::fflush(out) == 0 && !std::ferror(out) && ok;
        ok = std::fclose(out) == 0 && ok;
        // A picture cut short would pass for the frame: a plain file is removed, never a device
        // or whatever else the name led to.
        struct stat st;
        if (!ok && ::lstat(pngPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(pngPath.c_str());
    }
    return ok;
}

}  // namespace

std::unique_ptr<FrameRenderer> FrameRenderer::create(const Size& size, std::unique_ptr<Presenter> presenter) {
    const int w = int(std::lround(size.width)), h = int(std::lround(size.height));
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    std::unique_ptr<FrameRenderer> r(new FrameRenderer());
    r->presenter_ = std::move(presenter);
    r->lists_ = r->presenter_ && r->presenter_->playsLists();
    if (!r->makeFrame(w, h)) return nullptr;
    return r;
}

FrameRenderer::~FrameRenderer() = default;

bool FrameRenderer::makeFrame(int w, int h) {
    width_ = w;
    height_ = h;
    drawAll_ = true;
    before_.clear();
    text_.clear();
    if (lists_) {
        presenter_->invalidate();
        return true;
    }
    // The screen's own memory where the presenter has it: drawn into, nothing copied. Its pixels
    // are unknown until the first frame, which is drawn whole.
    memory_ = presenter_ ? presenter_->frameMemory() : FrameMemory{};
    if (memory_.pixels && memory_.width == w && memory_.height == h) {
        pixels_ = std::vector<uint32_t>();
        target_ = memory_.pixels;
        pitch_ = memory_.pitch;
    } else {
        memory_ = FrameMemory{};
        std::vector<uint32_t> pixels;
        try {
            pixels.assign(size_t(w) * size_t(h),
                          0xFF000000u | (uint32_t(clear_.r) << 16) | (uint32_t(clear_.g) << 8) | clear_.b);
        } catch (const std::bad_alloc&) {
            target_ = nullptr;
            return false;
        }
        pixels_ = std::move(pixels);
        target_ = pixels_.data();
        pitch_ = w * 4;
    }
    if (!player_.setTarget(target_, w, h, pitch_)) return false;
    if (presenter_) presenter_->invalidate();
    return true;
}

FramePixels FrameRenderer::frame() const {
    return FramePixels{reinterpret_cast<const uint8_t*>(target_), width_, height_, pitch_};
}

// ---------------------------------------------------------------------------------------------
// Frame

void FrameRenderer::render(Drawable* root) {
    beginFrame();
    if (root) root->visit(*this, AffineTransform::identity(), 1.f);
    endFrame();
}

void FrameRenderer::beginFrame() {
    if (presenter_) {
        int w = 0, h = 0;
        if (presenter_->outputSize(w, h) && (w != width_ || h != height_)) {
            makeFrame(w, h);
        } else if (!lists_) {
            // The screen's memory moved or was lost (or came or went): drawn into anew, whole.
            const FrameMemory m = presenter_->frameMemory();
            const bool usable = m.pixels && m.width == width_ && m.height == height_;
            if (usable ? !m.sameAs(memory_) : memory_.pixels != nullptr) makeFrame(width_, height_);
        }
    }
    ++frame_;
    player_.setFrame(frame_);
    text_.setFrame(frame_);
    recorder_.begin(now_, width_, height_);
    recording_ = true;
}

void FrameRenderer::endFrame() {
    if (!recording_) return;
    recording_ = false;
    recorder_.end();
    if (lists_) {
        // The presenter draws the whole frame from its list (and may keep it, handing back another
        // to record into).
        drawAll_ = false;
        lastClear_ = clear_;
        stats_ = FrameStats{now_.size(), 1, uint64_t(width_) * uint64_t(height_), false};
        presenter_->presentList(now_, clear_);
        std::swap(before_, now_);
        now_.clear();
        GlyphCache::instance().endFrame();
        text_.trim();
        return;
    }
    const PixelRect all{0, 0, width_, height_};
    std::vector<PixelRect> changed;
    bool moved = false;
    if (drawAll_ || !(clear_ == lastClear_)) {
        changed.push_back(all);
    } else {
        changed = damage_.between(before_, now_, width_, height_);
        // A banner that only moved: its glyphs are moved, and only what changes is written.
        moved = !changed.empty() && player_.playMovedText(before_, now_, damage_.lastDifferences(), clear_);
    }
    drawAll_ = false;
    lastClear_ = clear_;
    stats_ = FrameStats{now_.size(), changed.size(), 0, moved};
    for (const PixelRect& r : changed) stats_.pixels += uint64_t(r.area());
    if (!moved) player_.play(now_, changed, clear_);
    player_.endFrame(now_);
    if (presenter_) presenter_->present(frame(), changed);
    std::swap(before_, now_);
    now_.clear();
    GlyphCache::instance().endFrame();
    text_.trim();
}

void FrameRenderer::windowExposed() {
    if (!presenter_ || frame_ == 0) return;
    presenter_->invalidate();
    if (lists_) {
        // Not the list kept here: a texture of it may have gone since it was drawn.
        presenter_->replayLast();
        return;
    }
    presenter_->present(frame(), {});
}

// ---------------------------------------------------------------------------------------------
// Reading the frame

std::vector<uint8_t> FrameRenderer::shownFrame() const {
    std::vector<uint8_t> shown = presenter_->readShown();
    shown.resize(size_t(width_) * size_t(height_) * 4, 0);
    return shown;
}

std::vector<uint8_t> FrameRenderer::readPixels() const {
    if (lists_) return shownFrame();
    std::vector<uint8_t> out(size_t(width_) * height_ * 4);
    if (!target_) return out;
    const FramePixels f = frame();
    uint8_t* o = out.data();
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row = f.row(y);
        for (int x = 0; x < width_; ++x, o += 4) {
            const uint32_t p = row[x];
            o[0] = uint8_t(p >> 16);
            o[1] = uint8_t(p >> 8);
            o[2] = uint8_t(p);
            o[3] = uint8_t(p >> 24);
        }
    }
    return out;
}

Color4B FrameRenderer::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
    if (lists_) {
        const std::vector<uint8_t> shown = shownFrame();
        const uint8_t* p = shown.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    }
    if (!target_) return Color4B(0, 0, 0, 0);
    const uint32_t p = frame().row(y)[x];
    return Color4B(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24));
}

bool FrameRenderer::saveScreenshot(const std::string& pngPath) const {
    if (pngPath.empty()) return false;
    if (lists_) {
        std::vector<uint8_t> shown = shownFrame();
        SDL_Surface* rgba =
            SDL_CreateRGBSurfaceWithFormatFrom(shown.data(), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
        if (!rgba) return false;
        const bool ok = writePng(rgba, pngPath);
        SDL_FreeSurface(rgba);
        return ok;
    }
    if (!target_) return false;
    SDL_Surface* view =
        SDL_CreateRGBSurfaceWithFormatFrom(target_, width_, height_, 32, pitch_, SDL_PIXELFORMAT_ARGB8888);
    if (!view) return false;
    const bool ok = writePng(view, pngPath);
    SDL_FreeSurface(view);
    return ok;
}

std::vector<uint8_t> FrameRenderer::readShownPixels() const {
    return presenter_ ? presenter_->readShown() : std::vector<uint8_t>();
}

}  // namespace stage
