#include "stage/render/SDLRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "stage/render/Font.h"
#include "stage/render/PixelRuns.h"
#include "stage/render/Texture2D.h"

namespace stage {

namespace {

constexpr int kMaxTextureSide = 4096;
constexpr int kMaxGlyphPixels = 2400;      // larger text is drawn from glyphs of this size, stretched
constexpr uint64_t kSourceKeepFrames = 600;  // an unused picture copy lives this long
constexpr uint64_t kScaledKeepFrames = 3;    // an unused on-screen-size copy lives this long
constexpr uint64_t kTextureKeepFrames = 600;
constexpr uint64_t kTextStateKeepFrames = 60;  // a text not drawn for this long is forgotten

inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

inline uint32_t blendPixel(uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    uint32_t ia = 255 - a;
    uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    dr = div255(r * a + dr * ia);
    dg = div255(g * a + dg * ia);
    db = div255(b * a + db * ia);
    return 0xFF000000u | (dr << 16) | (dg << 8) | db;
}

// blendPixel with the source already multiplied by its alpha, red and blue packed in one word
// (srcRB = (r * a) << 16 | b * a) and green in another (srcG = g * a): the same result, in fewer
// steps, for a span of one colour at one alpha.
inline uint32_t blendPremultiplied(uint32_t d, uint32_t srcRB, uint32_t srcG, uint32_t ia) {
    uint32_t rb = srcRB + ((d >> 16) & 0xFF) * ia * 0x10000u + (d & 0xFF) * ia;  // two 16-bit lanes
    uint32_t g = srcG + ((d >> 8) & 0xFF) * ia;
    rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    g = ((g + 1 + (g >> 8)) >> 8) & 0xFFu;
    return 0xFF000000u | rb | (g << 8);
}

}  // namespace

std::unique_ptr<SDLRenderer> SDLRenderer::createHeadless(const Size& windowPixels) {
    int w = int(std::lround(windowPixels.width)), h = int(std::lround(windowPixels.height));
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    std::unique_ptr<SDLRenderer> r(new SDLRenderer());
    if (!r->makeTarget(w, h)) return nullptr;
    return r;
}

std::unique_ptr<SDLRenderer> SDLRenderer::createForWindow(SDL_Window* window, WindowPresenter::Kind kind) {
    if (!window) return nullptr;
    std::unique_ptr<WindowPresenter> presenter = WindowPresenter::create(window, kind);
    if (!presenter) return nullptr;
    int w = 0, h = 0;
    presenter->outputSize(w, h);
    std::unique_ptr<SDLRenderer> r(new SDLRenderer());
    r->window_ = window;
    r->presenter_ = std::move(presenter);
    if (!r->makeTarget(std::max(1, w), std::max(1, h))) return nullptr;
    return r;
}

SDLRenderer::~SDLRenderer() {
    dropTarget();
    presenter_.reset();
}

bool SDLRenderer::makeTarget(int w, int h) {
    dropTarget();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return false;
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    width_ = w;
    height_ = h;
    SDL_FillRect(surface_, nullptr, SDL_MapRGBA(surface_->format, clear_.r, clear_.g, clear_.b, 255));
    area_ = IRect{0, 0, w, h};
    drawAll_ = true;
    before_.clear();
    if (presenter_) presenter_->invalidate();
    return true;
}

void SDLRenderer::dropTarget() {
    for (auto& kv : textures_) SDL_DestroyTexture(kv.second.texture);
    textures_.clear();
    textStates_.clear();
    for (auto& kv : sources_) SDL_FreeSurface(kv.second.surface);
    sources_.clear();
    for (auto& kv : scaled_) SDL_FreeSurface(kv.second.surface);
    scaled_.clear();
    colorGlyphs_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Frame

void SDLRenderer::render(Drawable* root) {
    beginFrame();
    if (root) root->visit(*this, AffineTransform::identity(), 1.f);
    endFrame();
}

void SDLRenderer::beginFrame() {
    if (presenter_) {
        int w = 0, h = 0;
        if (presenter_->outputSize(w, h) && (w != width_ || h != height_)) makeTarget(w, h);
    }
    ++frame_;
    needsClear_ = true;
    clips_.clear();
    area_ = IRect{0, 0, width_, height_};
    if (renderer_) SDL_RenderSetClipRect(renderer_, nullptr);
    // A window frame is recorded first and drawn where it changed at the end.
    recording_ = presenter_ != nullptr && surface_ != nullptr;
    now_.clear();
}

void SDLRenderer::endFrame() {
    if (recording_) {
        recording_ = false;
        drawChanges();
    } else {
        ensureCleared(nullptr);
        flushRenderer();
    }
    trimCaches();
}

void SDLRenderer::ensureCleared(const IRect* opaqueCover) {
    if (!needsClear_) return;
    needsClear_ = false;
    // The first thing drawn hides all that this pass draws: no need to clear under it.
    if (opaqueCover && opaqueCover->contains(area_) && currentClip().contains(area_)) return;
    flushRenderer();
    SDL_Rect r{area_.x0, area_.y0, area_.x1 - area_.x0, area_.y1 - area_.y0};
    SDL_FillRect(surface_, &r, SDL_MapRGBA(surface_->format, clear_.r, clear_.g, clear_.b, 255));
}

void SDLRenderer::flushRenderer() {
    if (rendererDirty_ && renderer_) {
        SDL_RenderFlush(renderer_);
        // The software renderer leaves its last clip on the surface, where it would cut the
        // fills and clears that follow.
        SDL_SetClipRect(surface_, nullptr);
    }
    rendererDirty_ = false;
}

// ---------------------------------------------------------------------------------------------
// Window frames

SDLRenderer::IRect SDLRenderer::outerBounds(const ScreenQuad& q) {
    // Every pixel a rasteriser may touch for the quad: its box rounded outwards, one more pixel
    // on each side.
    float x0 = std::min({q.x[0], q.x[1], q.x[2], q.x[3]}), x1 = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    float y0 = std::min({q.y[0], q.y[1], q.y[2], q.y[3]}), y1 = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    auto lo = [](float v) { return int(std::floor(std::clamp(v, -1e8f, 1e8f))) - 1; };
    auto hi = [](float v) { return int(std::ceil(std::clamp(v, -1e8f, 1e8f))) + 1; };
    return IRect{lo(x0), lo(y0), hi(x1), hi(y1)};
}

SDLRenderer::IRect SDLRenderer::textBounds(const TextRun& run, const AffineTransform& world, const TextScale& ts,
                                           IRect clip) {
    // Places and culls the glyphs as drawText does.
    if (run.clipped) clip = clip.intersection(snap(toScreen(world, run.clip)));
    if (clip.empty()) return {};
    GlyphCache& cache = GlyphCache::instance();
    const float slack = run.fontSize * 0.5f;
    IRect out;
    for (size_t i = 0; i < run.count; ++i) {
        const PlacedGlyph& pg = run.glyphs[i];
        Rect cell(pg.x - slack, pg.baseline - run.descent - slack, pg.advance + 2 * slack,
                  run.ascent + run.descent + 2 * slack);
        if (run.clipped && !cell.intersectsRect(run.clip)) continue;
        IRect box = snap(toScreen(world, cell));
        if (box.x1 <= clip.x0 || box.x0 >= clip.x1 || box.y1 <= clip.y0 || box.y0 >= clip.y1) continue;
        const GlyphBitmap* g = cache.glyph(run.fontId, ts.px, ts.hdpi, pg.codepoint);
        if (!g || g->width == 0) continue;
        if (ts.fast) {
            Vec2 pen = world.apply(Vec2(pg.x, pg.baseline));
            int gx = int(std::lround(pen.x)) + g->left;
            int gy = int(std::lround(float(height_) - pen.y)) + g->top;
            out = out.unite(IRect{gx, gy, gx + g->width, gy + g->height});
            continue;
        }
        float lx0 = pg.x + float(g->left) / ts.ppuX, lx1 = lx0 + float(g->width) / ts.ppuX;
        float ly1 = pg.baseline - float(g->top) / ts.ppuY, ly0 = ly1 - float(g->height) / ts.ppuY;
        out = out.unite(outerBounds(toScreen(world, Rect(lx0, ly0, lx1 - lx0, ly1 - ly0))));
    }
    return out.intersection(clip);
}

void SDLRenderer::drawChanges() {
    const IRect all{0, 0, width_, height_};
    std::vector<IRect> changed;
    if (drawAll_ || !(clear_ == lastClear_)) {
        changed.push_back(all);
    } else {
        changed = DrawList::damage(before_, now_);
        for (IRect& r : changed) r = r.intersection(all);
        mergeRects(changed);
    }
    drawAll_ = false;
    lastClear_ = clear_;
    stats_ = FrameStats{now_.size(), changed.size(), 0};
    for (const IRect& r : changed) {
        redraw(r);
        stats_.pixels += uint64_t(r.area());
    }
    flushRenderer();
    clips_.clear();
    area_ = all;
    if (renderer_) SDL_RenderSetClipRect(renderer_, nullptr);
    rendererClip_ = IRect{-1, -1, -1, -1};
    keepOnScreenCopies();
    presenter_->present(surface_, changed);
    std::swap(before_, now_);
    now_.clear();
}

void SDLRenderer::redraw(const IRect& area) {
    // From the clear colour up, every command that reaches into the area, clipped to it: the
    // same pixels as drawing the whole frame, there.
    area_ = area;
    needsClear_ = true;
    for (const DrawCommand& c : now_.commands()) {
        if (!c.bounds.intersects(area)) continue;
        const IRect clip = c.clip.intersection(area);
        clips_.assign(1, clip);
        if (!(clip == rendererClip_)) {
            rendererClip_ = clip;
            applyClip();
        }
        switch (c.kind) {
            case DrawCommand::Kind::FILL: fillRect(c.world, c.rect, c.color); break;
            case DrawCommand::Kind::PICTURE: drawTexture(c.texture, c.src, c.world, c.rect, c.color); break;
            case DrawCommand::Kind::TEXT: {
                // At the glyph size chosen when it was recorded (a text's size can depend on
                // the frames before).
                const TextRun run = now_.textRun(c);
                TextScale ts;
                ts.px = c.rasterPx;
                ts.hdpi = c.rasterHdpi;
                ts.ppuY = float(c.rasterPx) / run.fontSize;
                ts.ppuX = ts.ppuY * float(c.rasterHdpi) / 72.f;
                ts.fast = c.rasterFast;
                replayScale_ = &ts;
                drawText(run, c.world, c.color);
                replayScale_ = nullptr;
                break;
            }
        }
    }
    ensureCleared(nullptr);  // nothing drawn here: the clear colour
}

void SDLRenderer::keepOnScreenCopies() {
    // Pictures still on screen keep their copies whether or not they were drawn again.
    for (const DrawCommand& c : now_.commands()) {
        if (c.kind != DrawCommand::Kind::PICTURE) continue;
        if (auto it = textures_.find(c.textureId); it != textures_.end()) it->second.lastFrame = frame_;
        if (auto it = sources_.find(c.textureId); it != sources_.end()) it->second.lastFrame = frame_;
        if (!axisAligned(c.world)) continue;
        IRect box = snap(toScreen(c.world, c.rect));
        const Texture2D* t = c.texture;
        SDL_Rect s{int(std::lround(c.src.origin.x)), int(std::lround(c.src.origin.y)), int(std::lround(c.src.size.width)),
                   int(std::lround(c.src.size.height))};
        s.x = std::clamp(s.x, 0, t->getPixelsWide());
        s.y = std::clamp(s.y, 0, t->getPixelsHigh());
        s.w = std::clamp(s.w, 0, t->getPixelsWide() - s.x);
        s.h = std::clamp(s.h, 0, t->getPixelsHigh() - s.y);
        auto it = scaled_.find(scaledKey(t, s, box.x1 - box.x0, box.y1 - box.y0));
        if (it != scaled_.end()) it->second.lastFrame = frame_;
    }
}

void SDLRenderer::windowExposed() {
    if (!presenter_ || !surface_ || frame_ == 0) return;
    presenter_->invalidate();
    presenter_->present(surface_, {});
}

std::vector<uint8_t> SDLRenderer::readShownPixels() const {
    return presenter_ ? presenter_->readShown() : std::vector<uint8_t>();
}

void SDLRenderer::trimCaches() {
    GlyphCache::instance().endFrame();
    for (auto it = textStates_.begin(); it != textStates_.end();) {
        if (frame_ - it->second.lastFrame >= kTextStateKeepFrames) it = textStates_.erase(it);
        else ++it;
    }
    for (auto it = colorGlyphs_.begin(); it != colorGlyphs_.end();) {
        if (frame_ - it->second.lastFrame >= kScaledKeepFrames) it = colorGlyphs_.erase(it);
        else ++it;
    }
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (frame_ - it->second.lastFrame >= kScaledKeepFrames) {
            SDL_FreeSurface(it->second.surface);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
    if (frame_ % 60 == 0) {
        for (auto it = sources_.begin(); it != sources_.end();) {
            if (frame_ - it->second.lastFrame >= kSourceKeepFrames) {
                SDL_FreeSurface(it->second.surface);
                it = sources_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (frame_ - it->second.lastFrame >= kTextureKeepFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

size_t SDLRenderer::cachedBytes() const {
    size_t n = 0;
    for (auto& kv : textures_) n += kv.second.bytes;
    for (auto& kv : sources_) n += size_t(kv.second.surface->pitch) * kv.second.surface->h;
    for (auto& kv : scaled_) n += size_t(kv.second.surface->pitch) * kv.second.surface->h;
    for (auto& kv : colorGlyphs_) n += kv.second.pixels.capacity() * sizeof(uint32_t);
    return n;
}

// ---------------------------------------------------------------------------------------------
// Reading the frame

std::vector<uint8_t> SDLRenderer::readPixels() const {
    const_cast<SDLRenderer*>(this)->flushRenderer();
    std::vector<uint8_t> out(size_t(width_) * height_ * 4);
    if (!surface_) return out;
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch);
        uint8_t* o = out.data() + size_t(y) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            uint32_t p = row[x];
            o[x * 4 + 0] = uint8_t(p >> 16);
            o[x * 4 + 1] = uint8_t(p >> 8);
            o[x * 4 + 2] = uint8_t(p);
            o[x * 4 + 3] = uint8_t(p >> 24);
        }
    }
    return out;
}

Color4B SDLRenderer::pixelAt(int x, int y) const {
    const_cast<SDLRenderer*>(this)->flushRenderer();
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
    uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch)[x];
    return Color4B(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24));
}

bool SDLRenderer::saveScreenshot(const std::string& pngPath) const {
    const_cast<SDLRenderer*>(this)->flushRenderer();
    if (!surface_ || pngPath.empty()) return false;
    return IMG_SavePNG(surface_, pngPath.c_str()) == 0;
}

// ---------------------------------------------------------------------------------------------
// Geometry

SDLRenderer::ScreenQuad SDLRenderer::toScreen(const AffineTransform& w, const Rect& r) const {
    ScreenQuad q;
    const Vec2 pts[4] = {{r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()}, {r.getMaxX(), r.getMaxY()}, {r.getMinX(), r.getMaxY()}};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = w.apply(pts[i]);
        q.x[i] = p.x;
        q.y[i] = float(height_) - p.y;
    }
    return q;
}

bool SDLRenderer::axisAligned(const AffineTransform& w) const {
    return std::fabs(w.b) < 1e-5f && std::fabs(w.c) < 1e-5f && w.a > 0.f && w.d > 0.f;
}

SDLRenderer::IRect SDLRenderer::snap(const ScreenQuad& q) const {
    float x0 = std::min({q.x[0], q.x[1], q.x[2], q.x[3]}), x1 = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    float y0 = std::min({q.y[0], q.y[1], q.y[2], q.y[3]}), y1 = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    auto clampi = [](float v) { return int(std::lround(std::clamp(v, -1e8f, 1e8f))); };
    return IRect{clampi(x0), clampi(y0), clampi(x1), clampi(y1)};
}

void SDLRenderer::pushClip(const AffineTransform& world, const Rect& rect) {
    IRect r = snap(toScreen(world, rect));
    IRect cur = clips_.empty() ? IRect{0, 0, width_, height_} : clips_.back();
    r.x0 = std::max(r.x0, cur.x0);
    r.y0 = std::max(r.y0, cur.y0);
    r.x1 = std::min(r.x1, cur.x1);
    r.y1 = std::min(r.y1, cur.y1);
    if (r.empty()) r = IRect{0, 0, 0, 0};
    clips_.push_back(r);
    if (!recording_) applyClip();
}

void SDLRenderer::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    if (!recording_) applyClip();
}

void SDLRenderer::applyClip() {
    if (!renderer_) return;
    rendererDirty_ = true;
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const IRect& c = clips_.back();
    // An empty SDL clip rectangle means "no clipping": use a 1-pixel strip outside instead.
    SDL_Rect r = c.empty() ? SDL_Rect{-2, -2, 1, 1} : SDL_Rect{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
    SDL_RenderSetClipRect(renderer_, &r);
}

// ---------------------------------------------------------------------------------------------
// Pictures

SDL_Surface* SDLRenderer::source(const Texture2D* texture) {
    auto it = sources_.find(texture->getName());
    if (it != sources_.end()) {
        it->second.lastFrame = frame_;
        return it->second.surface;
    }
    int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(texture->getPixels().data()), w, h, 32,
                                                           w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!rgba) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rgba);
    if (!argb) return nullptr;
    SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
    Scaled& entry = sources_[texture->getName()];
    entry.surface = argb;
    entry.lastFrame = frame_;
    return argb;
}

void SDLRenderer::buildRuns(Scaled& sc) {
    SDL_Surface* s = sc.surface;
    encodeAlphaRuns(static_cast<const uint32_t*>(s->pixels), size_t(s->pitch), s->w, s->h, sc.runs, sc.rowStart);
}

std::string SDLRenderer::scaledKey(const Texture2D* texture, const SDL_Rect& s, int w, int h) {
    char key[96];
    std::snprintf(key, sizeof key, "%u:%d,%d,%d,%d:%dx%d", texture->getName(), s.x, s.y, s.w, s.h, w, h);
    return key;
}

const SDLRenderer::Scaled* SDLRenderer::scaledEntry(const Texture2D* texture, const Rect& src, int w, int h) {
    SDL_Rect s{int(std::lround(src.origin.x)), int(std::lround(src.origin.y)), int(std::lround(src.size.width)),
               int(std::lround(src.size.height))};
    s.x = std::clamp(s.x, 0, texture->getPixelsWide());
    s.y = std::clamp(s.y, 0, texture->getPixelsHigh());
    s.w = std::clamp(s.w, 0, texture->getPixelsWide() - s.x);
    s.h = std::clamp(s.h, 0, texture->getPixelsHigh() - s.y);
    if (s.w <= 0 || s.h <= 0 || w <= 0 || h <= 0 || w >= kMaxRunWidth) return nullptr;
    const std::string key = scaledKey(texture, s, w, h);
    auto it = scaled_.find(key);
    if (it != scaled_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    SDL_Surface* base = source(texture);
    if (!base) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_Rect d{0, 0, w, h};
    if (s.w == w && s.h == h) {
        SDL_BlitSurface(base, &s, out, &d);  // blend mode none: a plain copy
    } else if (SDL_SoftStretchLinear(base, &s, out, &d) != 0) {
        SDL_SoftStretch(base, &s, out, &d);
    }
    Scaled& entry = scaled_[key];
    entry.surface = out;
    entry.lastFrame = frame_;
    if (!texture->isOpaque()) buildRuns(entry);
    return &entry;
}

SDL_Texture* SDLRenderer::uploaded(const Texture2D* texture) {
    auto it = textures_.find(texture->getName());
    if (it != textures_.end()) {
        it->second.lastFrame = frame_;
        return it->second.texture;
    }
    int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    float scale = 1.f;
    SDL_Surface* base = source(texture);
    if (!base) return nullptr;
    SDL_Surface* up = base;
    if (w > kMaxTextureSide || h > kMaxTextureSide) {
        scale = float(kMaxTextureSide) / float(std::max(w, h));
        int sw = std::max(1, int(w * scale)), sh = std::max(1, int(h * scale));
        up = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!up) return nullptr;
        SDL_Rect d{0, 0, sw, sh};
        SDL_SoftStretchLinear(base, nullptr, up, &d);
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, up);
    size_t bytes = size_t(up->w) * up->h * 4;
    if (up != base) SDL_FreeSurface(up);
    if (!t) return nullptr;
    textures_[texture->getName()] = Uploaded{t, frame_, bytes, scale};
    return t;
}

void SDLRenderer::drawQuadTexture(SDL_Texture* tex, int texW, int texH, const Rect& src, const ScreenQuad& q,
                                  const Color4B& tint) {
    float u0 = src.getMinX() / float(texW), u1 = src.getMaxX() / float(texW);
    float v0 = src.getMinY() / float(texH), v1 = src.getMaxY() / float(texH);
    // Local bottom-left, bottom-right, top-right, top-left; the source rectangle's origin is its
    // top left, so the local bottom edge takes the source's bottom row (v1).
    SDL_Vertex v[4];
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v1, v1, v0, v0};
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{q.x[i], q.y[i]};
        v[i].color = SDL_Color{tint.r, tint.g, tint.b, tint.a};  // geometry ignores the texture's colour mod
        v[i].tex_coord = SDL_FPoint{us[i], vs[i]};
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
    rendererDirty_ = true;
}

void SDLRenderer::drawTexture(const Texture2D* texture, const Rect& src, const AffineTransform& world, const Rect& dst,
                              const Color4B& tint) {
    if (!texture || texture->isEmpty() || tint.a == 0 || !surface_) return;
    if (dst.size.width <= 0.f || dst.size.height <= 0.f) return;
    if (recording_) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::PICTURE;
        c.world = world;
        c.rect = dst;
        c.src = src;
        c.color = tint;
        c.texture = texture;
        c.textureId = texture->getName();
        c.clip = currentClip();
        c.bounds = outerBounds(toScreen(world, dst)).intersection(c.clip);
        if (!c.bounds.empty()) now_.add(c);
        return;
    }
    ScreenQuad q = toScreen(world, dst);
    IRect box = snap(q);
    IRect clip = clips_.empty() ? IRect{0, 0, width_, height_} : clips_.back();
    IRect vis{std::max(box.x0, clip.x0), std::max(box.y0, clip.y0), std::min(box.x1, clip.x1), std::min(box.y1, clip.y1)};
    if (vis.empty()) return;  // nothing of it is on screen

    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (axisAligned(world) && w <= kMaxTextureSide && h <= kMaxTextureSide) {
        // Fast path: a copy at the on-screen size, then row copies, or runs of opaque pixels
        // copied and of translucent ones blended.
        if (const Scaled* sc = scaledEntry(texture, src, w, h)) {
            SDL_Surface* s = sc->surface;
            const bool opaque = texture->isOpaque() && plain && tint.a == 255;
            ensureCleared(opaque ? &box : nullptr);
            flushRenderer();
            const int ox = vis.x0 - box.x0, oy = vis.y0 - box.y0, n = vis.x1 - vis.x0;
            for (int y = vis.y0; y < vis.y1; ++y) {
                auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch) + vis.x0;
                const int sy = oy + y - vis.y0;
                const auto* p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(sy) * s->pitch) + ox;
                if (texture->isOpaque() && plain && tint.a == 255) {
                    std::memcpy(d, p, size_t(n) * 4);
                    continue;
                }
                auto blendSpan = [&](int from, int to) {
                    for (int x = from; x < to; ++x) {
                        uint32_t sp = p[x];
                        uint32_t a = sp >> 24;
                        if (tint.a != 255) a = div255(a * tint.a);
                        if (a == 0) continue;
                        uint32_t r = (sp >> 16) & 0xFF, g = (sp >> 8) & 0xFF, b = sp & 0xFF;
                        if (!plain) {
                            r = div255(r * tint.r);
                            g = div255(g * tint.g);
                            b = div255(b * tint.b);
                        }
                        d[x] = a == 255 ? (0xFF000000u | (r << 16) | (g << 8) | b) : blendPixel(d[x], r, g, b, a);
                    }
                };
                if (sc->rowStart.empty()) {
                    blendSpan(0, n);
                    continue;
                }
                for (uint32_t k = sc->rowStart[size_t(sy)]; k < sc->rowStart[size_t(sy) + 1]; ++k) {
                    uint32_t run = sc->runs[k];
                    int rx0 = int(run & 0x7FFF) - ox, rx1 = int((run >> 15) & 0x7FFF) - ox;
                    rx0 = std::max(rx0, 0);
                    rx1 = std::min(rx1, n);
                    if (rx1 <= rx0) continue;
                    if (!(run >> 30) && plain && tint.a == 255) std::memcpy(d + rx0, p + rx0, size_t(rx1 - rx0) * 4);
                    else blendSpan(rx0, rx1);
                }
            }
            return;
        }
    }
    // Generic path: rotated, mirrored or huge pictures through the software renderer.
    ensureCleared(nullptr);
    SDL_Texture* t = uploaded(texture);
    if (!t) return;
    const Uploaded& u = textures_[texture->getName()];
    Rect s(src.origin.x * u.scale, src.origin.y * u.scale, src.size.width * u.scale, src.size.height * u.scale);
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    SDL_SetTextureBlendMode(t, (texture->isOpaque() && tint.a == 255) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    drawQuadTexture(t, tw, th, s, q, tint);
}

// ---------------------------------------------------------------------------------------------
// Rectangles

void SDLRenderer::fillRect(const AffineTransform& world, const Rect& rect, const Color4B& color) {
    if (color.a == 0 || !surface_ || rect.size.width <= 0.f || rect.size.height <= 0.f) return;
    if (recording_) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::FILL;
        c.world = world;
        c.rect = rect;
        c.color = color;
        c.clip = currentClip();
        c.bounds = outerBounds(toScreen(world, rect)).intersection(c.clip);
        if (!c.bounds.empty()) now_.add(c);
        return;
    }
    ScreenQuad q = toScreen(world, rect);
    IRect box = snap(q);
    IRect clip = clips_.empty() ? IRect{0, 0, width_, height_} : clips_.back();
    IRect vis{std::max(box.x0, clip.x0), std::max(box.y0, clip.y0), std::min(box.x1, clip.x1), std::min(box.y1, clip.y1)};
    if (vis.empty()) return;
    if (axisAligned(world)) {
        ensureCleared(color.a == 255 ? &box : nullptr);
        flushRenderer();
        if (color.a == 255) {
            SDL_Rect r{vis.x0, vis.y0, vis.x1 - vis.x0, vis.y1 - vis.y0};
            SDL_FillRect(surface_, &r, SDL_MapRGBA(surface_->format, color.r, color.g, color.b, 255));
            return;
        }
        for (int y = vis.y0; y < vis.y1; ++y) {
            auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch);
            for (int x = vis.x0; x < vis.x1; ++x) d[x] = blendPixel(d[x], color.r, color.g, color.b, color.a);
        }
        return;
    }
    ensureCleared(nullptr);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{q.x[i], q.y[i]};
        v[i].color = SDL_Color{color.r, color.g, color.b, color.a};
        v[i].tex_coord = SDL_FPoint{0, 0};
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
    rendererDirty_ = true;
}

// ---------------------------------------------------------------------------------------------
// Text

void SDLRenderer::blendGlyph(const GlyphBitmap& g, int gx, int gy, const Color4B& color, const IRect& clip) {
    int x0 = std::max(gx, clip.x0), y0 = std::max(gy, clip.y0);
    int x1 = std::min(gx + g.width, clip.x1), y1 = std::min(gy + g.height, clip.y1);
    if (x1 <= x0 || y1 <= y0) return;
    const uint32_t r = color.r, gg = color.g, b = color.b, ca = color.a;
    const uint32_t solid = 0xFF000000u | (r << 16) | (gg << 8) | b;
    const uint32_t srcRB = (r * ca) << 16 | (b * ca), srcG = gg * ca;
    const int cx0 = x0 - gx, cx1 = x1 - gx;  // visible columns of the glyph
    for (int y = y0; y < y1; ++y) {
        const int row = y - gy;
        const uint8_t* c = g.coverage.data() + size_t(row) * g.width;
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch) + gx;
        for (uint32_t k = g.rowStart[size_t(row)]; k < g.rowStart[size_t(row) + 1]; ++k) {
            const uint32_t run = g.runs[k];
            const int rx0 = std::max(int(run & 0x7FFF), cx0), rx1 = std::min(int((run >> 15) & 0x7FFF), cx1);
            if (rx1 <= rx0) continue;
            if (!(run >> 30)) {  // full coverage: one colour at the text's alpha
                if (ca == 255) {
                    std::fill(d + rx0, d + rx1, solid);
                } else {
                    for (int x = rx0; x < rx1; ++x) d[x] = blendPremultiplied(d[x], srcRB, srcG, 255 - ca);
                }
                continue;
            }
            for (int x = rx0; x < rx1; ++x) {
                uint32_t a = c[x];
                if (ca != 255) a = div255(a * ca);
                if (a == 0) continue;
                d[x] = a == 255 ? solid : blendPixel(d[x], r, gg, b, a);
            }
        }
    }
}

// Blends the part [u0, u1) x [v0, v1) of a glyph (its bitmap's pixels, v down from the top)
// through `toView`, which maps a bitmap point to view pixels (origin top left): a turned, scaled
// or stretched glyph drawn from the cached bitmap. Only the pixels inside the glyph's
// parallelogram are visited, each taking the coverage of the bitmap pixel under its centre.
void SDLRenderer::blendGlyphMapped(const GlyphBitmap& g, const AffineTransform& toView, const Rect& part,
                                   const Color4B& color, const IRect& clip) {
    const float u0 = std::max(0.f, part.getMinX()), u1 = std::min(float(g.width), part.getMaxX());
    const float v0 = std::max(0.f, part.getMinY()), v1 = std::min(float(g.height), part.getMaxY());
    if (u1 <= u0 || v1 <= v0) return;
    if (std::fabs(toView.a * toView.d - toView.b * toView.c) < 1e-12f) return;  // squashed to nothing
    const AffineTransform fromView = toView.inverse();
    IRect box = snap(toScreen(toView, Rect(u0, v0, u1 - u0, v1 - v0)));
    // toScreen flips y for scene coordinates; toView already gives view rows, so flip back.
    box = IRect{box.x0, height_ - box.y1, box.x1, height_ - box.y0};
    box.x0 = std::max(box.x0 - 1, clip.x0);
    box.y0 = std::max(box.y0 - 1, clip.y0);
    box.x1 = std::min(box.x1 + 1, clip.x1);
    box.y1 = std::min(box.y1 + 1, clip.y1);
    if (box.empty()) return;

    constexpr float kOne = 65536.f;  // 16.16 fixed point
    const int32_t du = int32_t(std::lround(fromView.a * kOne)), dv = int32_t(std::lround(fromView.b * kOne));
    const int32_t uMin = int32_t(std::ceil(u0 * kOne)), uMax = int32_t(std::ceil(u1 * kOne)) - 1;
    const int32_t vMin = int32_t(std::ceil(v0 * kOne)), vMax = int32_t(std::ceil(v1 * kOne)) - 1;
    const uint32_t r = color.r, gg = color.g, b = color.b, ca = color.a;
    const uint32_t solid = 0xFF000000u | (r << 16) | (gg << 8) | b;
    const uint8_t* cov = g.coverage.data();
    const int n = box.x1 - box.x0;
    // The pixels k of a row (0 .. n-1) whose fixed-point coordinate start + k * step lies in
    // [lo, hi]: narrows [k0, k1].
    auto narrow = [n](int64_t start, int64_t step, int64_t lo, int64_t hi, int& k0, int& k1) {
        if (step == 0) {
            if (start < lo || start > hi) k1 = -1;
            return;
        }
        auto floorDiv = [](int64_t p, int64_t q) { return p / q - ((p % q != 0) && ((p < 0) != (q < 0))); };
        auto ceilDiv = [&](int64_t p, int64_t q) { return -floorDiv(-p, q); };
        int64_t a, z;
        if (step > 0) {
            a = ceilDiv(lo - start, step);
            z = floorDiv(hi - start, step);
        } else {
            a = ceilDiv(hi - start, step);
            z = floorDiv(lo - start, step);
        }
        k0 = int(std::max<int64_t>(k0, std::max<int64_t>(a, 0)));
        k1 = int(std::min<int64_t>(k1, std::min<int64_t>(z, n - 1)));
    };
    // Each row's pixels inside the glyph, and the bitmap coordinate of its first one.
    using RowSpan = MappedRow;
    std::vector<RowSpan>& rows = mappedRows_;
    rows.assign(size_t(box.y1 - box.y0), RowSpan{0, -1, 0, 0});
    for (int y = box.y0; y < box.y1; ++y) {
        const Vec2 first = fromView.apply(Vec2(float(box.x0) + 0.5f, float(y) + 0.5f));
        const int64_t us = std::llround(double(first.x) * kOne), vs = std::llround(double(first.y) * kOne);
        int k0 = 0, k1 = n - 1;
        narrow(us, du, uMin, uMax, k0, k1);
        narrow(vs, dv, vMin, vMax, k0, k1);
        if (k1 < k0) continue;
        // Within the bitmap from here on, so 32 bits hold every coordinate.
        rows[size_t(y - box.y0)] = RowSpan{k0, k1, int32_t(us + int64_t(k0) * du), int32_t(vs + int64_t(k0) * dv)};
    }
    auto rowPixels = [&](int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch) + box.x0;
    };
    const uint32_t srcRB = (r * ca) << 16 | (b * ca), srcG = gg * ca;
    auto blendSample = [&](uint32_t* d, uint32_t a) {
        if (ca != 255) a = div255(a * ca);
        *d = a == 255 ? solid : blendPixel(*d, r, gg, b, a);
    };

    if (dv == 0) {
        // Not turned: a row of the view reads one row of the bitmap, whose runs say where the
        // ink is, so empty pixels are skipped and fully covered ones filled.
        for (int y = box.y0; y < box.y1; ++y) {
            const RowSpan& span = rows[size_t(y - box.y0)];
            if (span.k1 < span.k0) continue;
            const int iv = span.v >> 16;
            uint32_t* d = rowPixels(y);
            const uint8_t* c = cov + size_t(iv) * size_t(g.width);
            for (uint32_t i = g.rowStart[size_t(iv)]; i < g.rowStart[size_t(iv) + 1]; ++i) {
                const uint32_t run = g.runs[i];
                int k0 = span.k0, k1 = span.k1;
                narrow(int64_t(span.u) - int64_t(span.k0) * du, du, int64_t(run & 0x7FFF) << 16,
                       (int64_t((run >> 15) & 0x7FFF) << 16) - 1, k0, k1);
                if (k1 < k0) continue;
                if (!(run >> 30)) {
                    if (ca == 255) std::fill(d + k0, d + k1 + 1, solid);
                    else
                        for (int k = k0; k <= k1; ++k) d[k] = blendPremultiplied(d[k], srcRB, srcG, 255 - ca);
                    continue;
                }
                int32_t u = span.u + (k0 - span.k0) * du;
                for (int k = k0; k <= k1; ++k, u += du)
                    if (uint32_t a = c[u >> 16]) blendSample(d + k, a);
            }
        }
        return;
    }
    // Turned: the bitmap is read along slanted lines, so the view is walked in strips a few
    // dozen pixels wide, within which consecutive rows read neighbouring bitmap pixels.
    constexpr int kStrip = 64;
    // Tiles can be used while a chunk of pixels stays within two tiles each way: steps of at most
    // one bitmap pixel.
    constexpr int kChunk = 8;
    constexpr int tileShift = 16 + GlyphBitmap::kTileShift;
    const bool tiled = !g.tiles.empty() && std::abs(du) <= 65536 && std::abs(dv) <= 65536;
    const uint8_t* const tileRows = g.tiles.data();
    const size_t tilesWide = size_t(g.tilesWide());
    std::vector<const uint8_t*>& lines = mappedLines_;
    lines.resize(size_t(g.height));
    for (int i = 0; i < g.height; ++i) lines[size_t(i)] = cov + size_t(i) * size_t(g.width);
    for (int s0 = 0; s0 < n; s0 += kStrip) {
        const int s1 = std::min(n - 1, s0 + kStrip - 1);
        for (int y = box.y0; y < box.y1; ++y) {
            const RowSpan& span = rows[size_t(y - box.y0)];
            const int k0 = std::max(span.k0, s0), k1 = std::min(span.k1, s1);
            if (k1 < k0) continue;
            uint32_t* d = rowPixels(y) + k0;
            uint32_t* const end = rowPixels(y) + k1 + 1;
            // Inside the bitmap every coordinate is positive: unsigned arithmetic (wrapping
            // for a negative step) indexes without sign extension.
            uint32_t u = uint32_t(span.u + (k0 - span.k0) * du), v = uint32_t(span.v + (k0 - span.k0) * dv);
            const uint32_t su = uint32_t(du), sv = uint32_t(dv);
            if (ca == 255 && tiled) {
                // Eight pixels at a time: where the glyph's tiles around them are all empty they
                // are skipped, where all fully covered they are filled without reading the bitmap.
                while (end - d >= kChunk) {
                    const uint32_t ue = u + (kChunk - 1) * su, ve = v + (kChunk - 1) * sv;
                    const uint8_t* row0 = tileRows + size_t(v >> tileShift) * tilesWide;
                    const uint8_t* row1 = tileRows + size_t(ve >> tileShift) * tilesWide;
                    const uint32_t c0 = u >> tileShift, c1 = ue >> tileShift;
                    const uint32_t any = row0[c0] | row0[c1] | row1[c0] | row1[c1];
                    const uint32_t all = row0[c0] & row0[c1] & row1[c0] & row1[c1];
                    if (any == GlyphBitmap::kTileEmpty) {
                        // nothing to draw
                    } else if (all == GlyphBitmap::kTileFull) {
                        std::fill(d, d + kChunk, solid);
                    } else {
                        uint32_t pu = u, pv = v;
                        for (int i = 0; i < kChunk; ++i, pu += su, pv += sv) {
                            const uint32_t a = lines[pv >> 16][pu >> 16];
                            if (a != 0) d[i] = a == 255 ? solid : blendPixel(d[i], r, gg, b, a);
                        }
                    }
                    d += kChunk;
                    u = ue + su;
                    v = ve + sv;
                }
            }
            if (ca == 255) {
                for (; d < end; ++d, u += su, v += sv) {
                    const uint32_t a = lines[v >> 16][u >> 16];
                    if (a == 0) continue;
                    *d = a == 255 ? solid : blendPixel(*d, r, gg, b, a);
                }
            } else {
                for (; d < end; ++d, u += su, v += sv)
                    if (uint32_t a = lines[v >> 16][u >> 16]) blendSample(d, a);
            }
        }
    }
}

SDLRenderer::TextSize SDLRenderer::rasterSize(const TextRun& run, int wantPx, int wantHdpi) {
    const TextSize exact{wantPx, wantHdpi};
    if (run.source == nullptr) return exact;
    TextState& st = textStates_[run.source];
    auto near = [](int have, int want) { return std::abs(have - want) * 100 <= want * kStretchPercent; };
    if (st.lastFrame == 0 || st.fontId != run.fontId || st.fontSize != run.fontSize || !near(st.size.px, wantPx) ||
        !near(st.size.hdpi, wantHdpi)) {
        st.size = exact;  // new, or too far from what it was drawn at: rasterise
        st.steady = 0;
    } else if (wantPx != st.size.px || wantHdpi != st.size.hdpi) {
        // Changing size (a scale animation): draw from the glyphs it has until the size holds.
        st.steady = (wantPx == st.last.px && wantHdpi == st.last.hdpi) ? st.steady + 1 : 1;
        if (st.steady >= kSteadyFrames) st.size = exact;
    }
    st.fontId = run.fontId;
    st.fontSize = run.fontSize;
    st.last = exact;
    st.lastFrame = frame_;
    return st.size;
}

// A colour glyph (an emoji) at its on-screen size, ARGB: the stored pixels stretched once
// (bilinear, on alpha-weighted colours) into a copy kept while frames use it.
const std::vector<uint32_t>* SDLRenderer::colorGlyphPixels(uint64_t key, const GlyphBitmap& g) {
    if (g.srcWidth == g.width && g.srcHeight == g.height) return &g.argb;
    auto it = colorGlyphs_.find(key);
    if (it != colorGlyphs_.end()) {
        it->second.lastFrame = frame_;
        return &it->second.pixels;
    }
    if (g.srcWidth <= 0 || g.srcHeight <= 0) return nullptr;
    ColorCopy copy;
    copy.lastFrame = frame_;
    copy.pixels.assign(size_t(g.width) * g.height, 0);
    const float fx = float(g.srcWidth) / float(g.width), fy = float(g.srcHeight) / float(g.height);
    auto at = [&](int x, int y) {
        return g.argb[size_t(std::clamp(y, 0, g.srcHeight - 1)) * g.srcWidth + size_t(std::clamp(x, 0, g.srcWidth - 1))];
    };
    for (int y = 0; y < g.height; ++y) {
        const float sy = (float(y) + 0.5f) * fy - 0.5f;
        const int iy = int(std::floor(sy));
        const uint32_t wy = uint32_t(std::lround((sy - float(iy)) * 256.f));
        for (int x = 0; x < g.width; ++x) {
            const float sx = (float(x) + 0.5f) * fx - 0.5f;
            const int ix = int(std::floor(sx));
            const uint32_t wx = uint32_t(std::lround((sx - float(ix)) * 256.f));
            const uint32_t p[4] = {at(ix, iy), at(ix + 1, iy), at(ix, iy + 1), at(ix + 1, iy + 1)};
            const uint32_t w[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
            uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
            for (int k = 0; k < 4; ++k) {
                const uint64_t pa = uint64_t(p[k] >> 24) * w[k];
                sa += pa;
                sr += ((p[k] >> 16) & 0xFF) * pa;
                sg += ((p[k] >> 8) & 0xFF) * pa;
                sb += (p[k] & 0xFF) * pa;
            }
            if (sa == 0) continue;
            copy.pixels[size_t(y) * g.width + x] = (uint32_t(std::min<uint64_t>(255, sa >> 16)) << 24) |
                                                  (uint32_t(sr / sa) << 16) | (uint32_t(sg / sa) << 8) | uint32_t(sb / sa);
        }
    }
    return &(colorGlyphs_[key] = std::move(copy)).pixels;
}

// A colour glyph at its pixel position, blended with the opacity only (no tint).
void SDLRenderer::blendColorGlyph(uint64_t key, const GlyphBitmap& g, int gx, int gy, uint8_t opacity, const IRect& clip) {
    int x0 = std::max(gx, clip.x0), y0 = std::max(gy, clip.y0);
    int x1 = std::min(gx + g.width, clip.x1), y1 = std::min(gy + g.height, clip.y1);
    if (x1 <= x0 || y1 <= y0) return;
    const std::vector<uint32_t>* px = colorGlyphPixels(key, g);
    if (!px) return;
    for (int y = y0; y < y1; ++y) {
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch);
        const uint32_t* s = px->data() + size_t(y - gy) * g.width - gx;
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = s[x];
            uint32_t a = p >> 24;
            if (a == 0) continue;
            if (opacity != 255) a = div255(a * opacity);
            d[x] = a == 255 ? p : blendPixel(d[x], (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, a);
        }
    }
}

// A turned or stretched colour glyph: each view pixel in the glyph's parallelogram takes the
// on-screen-size pixel under its centre.
void SDLRenderer::blendColorGlyphMapped(uint64_t key, const GlyphBitmap& g, const AffineTransform& toView,
                                        const Rect& part, uint8_t opacity, const IRect& clip) {
    const float u0 = std::max(0.f, part.getMinX()), u1 = std::min(float(g.width), part.getMaxX());
    const float v0 = std::max(0.f, part.getMinY()), v1 = std::min(float(g.height), part.getMaxY());
    if (u1 <= u0 || v1 <= v0) return;
    if (std::fabs(toView.a * toView.d - toView.b * toView.c) < 1e-12f) return;
    const std::vector<uint32_t>* px = colorGlyphPixels(key, g);
    if (!px) return;
    const AffineTransform fromView = toView.inverse();
    IRect box = snap(toScreen(toView, Rect(u0, v0, u1 - u0, v1 - v0)));
    box = IRect{box.x0, height_ - box.y1, box.x1, height_ - box.y0};
    box.x0 = std::max(box.x0 - 1, clip.x0);
    box.y0 = std::max(box.y0 - 1, clip.y0);
    box.x1 = std::min(box.x1 + 1, clip.x1);
    box.y1 = std::min(box.y1 + 1, clip.y1);
    for (int y = box.y0; y < box.y1; ++y) {
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch);
        for (int x = box.x0; x < box.x1; ++x) {
            const Vec2 b = fromView.apply(Vec2(float(x) + 0.5f, float(y) + 0.5f));
            if (b.x < u0 || b.x >= u1 || b.y < v0 || b.y >= v1) continue;
            const uint32_t p = (*px)[size_t(b.y) * g.width + size_t(b.x)];
            uint32_t a = p >> 24;
            if (a == 0) continue;
            if (opacity != 255) a = div255(a * opacity);
            d[x] = a == 255 ? p : blendPixel(d[x], (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, a);
        }
    }
}

bool SDLRenderer::textScale(const TextRun& run, const AffineTransform& world, TextScale& out) {
    if (replayScale_) {  // drawn again in a window: as decided when the frame was recorded
        out = *replayScale_;
        return true;
    }
    const float scaleX = std::hypot(world.a, world.b);  // screen pixels per local unit along x
    const float scaleY = std::hypot(world.c, world.d);
    if (scaleX <= 0.f || scaleY <= 0.f) return false;
    // Glyphs are rasterised at the on-screen pixel size; a horizontal stretch goes into the
    // font's horizontal resolution so that it, too, is rasterised rather than magnified.
    const int wantPx = std::max(1, int(std::lround(run.fontSize * scaleY)));
    const int wantHdpi = std::clamp(int(std::lround(72.f * scaleX / scaleY)), 8, 1024);
    // While its size changes, a text keeps the glyphs it was drawn with and scales them.
    const TextSize size = rasterSize(run, wantPx, wantHdpi);
    int px = size.px, hdpi = size.hdpi;
    if (px > kMaxGlyphPixels) px = kMaxGlyphPixels;
    if (px * hdpi / 72 > kMaxGlyphPixels) hdpi = std::max(8, kMaxGlyphPixels * 72 / px);  // very wide: narrower
    out.px = px;
    out.hdpi = hdpi;
    out.ppuY = float(px) / run.fontSize;  // glyph pixels per local unit
    out.ppuX = out.ppuY * float(hdpi) / 72.f;
    out.fast = axisAligned(world) && px == wantPx && hdpi == wantHdpi;
    return true;
}

void SDLRenderer::drawText(const TextRun& run, const AffineTransform& world, const Color4B& color) {
    if (!surface_ || run.count == 0 || run.fontId < 0 || run.fontSize <= 0.f || color.a == 0) return;
    if (recording_) {
        DrawCommand c;
        c.world = world;
        c.color = color;
        c.clip = currentClip();
        TextScale ts;
        if (!textScale(run, world, ts)) return;
        c.rasterPx = ts.px;
        c.rasterHdpi = ts.hdpi;
        c.rasterFast = ts.fast;
        c.bounds = textBounds(run, world, ts, c.clip);
        if (!c.bounds.empty()) now_.addText(c, run);
        return;
    }
    TextScale ts;
    if (!textScale(run, world, ts)) return;
    const int px = ts.px, hdpi = ts.hdpi;
    const float ppuX = ts.ppuX, ppuY = ts.ppuY;
    const bool fast = ts.fast;

    IRect clip = clips_.empty() ? IRect{0, 0, width_, height_} : clips_.back();
    if (run.clipped) {
        // The run's own box: exact on the screen when axis-aligned; otherwise its bounds here, and
        // each glyph is cut in local space below.
        const IRect box = snap(toScreen(world, run.clip));
        clip = IRect{std::max(clip.x0, box.x0), std::max(clip.y0, box.y0), std::min(clip.x1, box.x1),
                     std::min(clip.y1, box.y1)};
    }
    if (clip.empty()) return;
    ensureCleared(nullptr);
    flushRenderer();
    // Local space to view pixels (y down).
    AffineTransform flip;
    flip.d = -1.f;
    flip.ty = float(height_);
    const AffineTransform localToView = flip.concat(world);
    GlyphCache& cache = GlyphCache::instance();
    const float slack = run.fontSize * 0.5f;
    for (size_t i = 0; i < run.count; ++i) {
        const PlacedGlyph& pg = run.glyphs[i];
        // Cull by the glyph's cell before rasterising anything.
        Rect cell(pg.x - slack, pg.baseline - run.descent - slack, pg.advance + 2 * slack,
                  run.ascent + run.descent + 2 * slack);
        if (run.clipped && !cell.intersectsRect(run.clip)) continue;
        IRect box = snap(toScreen(world, cell));
        if (box.x1 <= clip.x0 || box.x0 >= clip.x1 || box.y1 <= clip.y0 || box.y0 >= clip.y1) continue;
        // A fallback font's glyph (an emoji) comes from that font.
        const int fontId = pg.fontId >= 0 ? pg.fontId : run.fontId;
        const GlyphBitmap* g = cache.glyph(fontId, px, hdpi, pg.codepoint);
        if (!g || g->width == 0) continue;
        const uint64_t key = g->isColor() ? GlyphCache::key(fontId, px, hdpi, pg.codepoint) : 0;
        if (fast) {
            Vec2 pen = world.apply(Vec2(pg.x, pg.baseline));
            int gx = int(std::lround(pen.x)) + g->left;
            int gy = int(std::lround(float(height_) - pen.y)) + g->top;
            // Colour glyphs keep their colours: only the opacity applies.
            if (g->isColor()) blendColorGlyph(key, *g, gx, gy, color.a, clip);
            else blendGlyph(*g, gx, gy, color, clip);
            continue;
        }
        // The bitmap's top left corner sits at (lx0, ly1) in local space, one bitmap pixel being
        // 1 / ppuX by 1 / ppuY local units (y up).
        const float lx0 = pg.x + float(g->left) / ppuX;
        const float ly1 = pg.baseline - float(g->top) / ppuY;
        AffineTransform bitmapToLocal;
        bitmapToLocal.a = 1.f / ppuX;
        bitmapToLocal.d = -1.f / ppuY;
        bitmapToLocal.tx = lx0;
        bitmapToLocal.ty = ly1;
        Rect part(0, 0, float(g->width), float(g->height));
        if (run.clipped) {
            // The run's box in bitmap pixels.
            const float cu0 = (run.clip.getMinX() - lx0) * ppuX, cu1 = (run.clip.getMaxX() - lx0) * ppuX;
            const float cv0 = (ly1 - run.clip.getMaxY()) * ppuY, cv1 = (ly1 - run.clip.getMinY()) * ppuY;
            const float pu0 = std::max(0.f, cu0), pu1 = std::min(float(g->width), cu1);
            const float pv0 = std::max(0.f, cv0), pv1 = std::min(float(g->height), cv1);
            if (pu1 <= pu0 || pv1 <= pv0) continue;
            part = Rect(pu0, pv0, pu1 - pu0, pv1 - pv0);
        }
        if (g->isColor()) blendColorGlyphMapped(key, *g, localToView.concat(bitmapToLocal), part, color.a, clip);
        else blendGlyphMapped(*g, localToView.concat(bitmapToLocal), part, color, clip);
    }
}

}  // namespace stage
