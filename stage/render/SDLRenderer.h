#pragma once
// The SDL drawing backend: the one place that knows SDL drawing. It turns what nodes put into
// the RenderQueue into pixels.
//
// Headless (createHeadless): an SDL software renderer drawing into a window-sized surface, no
// display needed; the frame's pixels can be read and saved as PNG. The hot paths of a software
// frame bypass the generic renderer: an opaque axis-aligned picture is copied row by row from a
// copy scaled once to its on-screen size, text is blended glyph by glyph from coverage bitmaps
// rasterised at the on-screen pixel size (turned text too, mapped pixel by pixel; a text whose
// size is being animated is drawn scaled from the glyphs it has instead of rasterised again every
// frame), and a frame that starts with an opaque full-window picture skips the clear.
//
// Window (createForWindow): the same software frame, pixel for pixel, kept from one frame to the
// next. What the scene draws is recorded as a DrawList and compared with the last frame's; only
// the rectangles where the two can differ are drawn again (cleared, then every command touching
// them, clipped to them) and handed to a WindowPresenter, which shows just those. A frame in
// which nothing changed draws and shows nothing. Pictures and glyphs that stay on screen keep
// their on-screen copies while they are in the list, drawn again or not.
//
// The parts: this file's class runs the frame and picks the path for each call; the fast paths
// are in SoftwareRaster, the copies it keeps in PictureCache (pictures, per texture id) and
// TextCache (text sizes, colour glyphs; glyphs themselves live in the GlyphCache), and the
// window frames' drawing, showing and read-back in SDLRendererPresentation.cpp. Copies not used
// for a while are freed, and a texture's copies go the moment the texture does
// (textureReleased). No texture is wider or taller than 4096 pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stage/render/DrawList.h"
#include "stage/render/PictureCache.h"
#include "stage/render/Renderer.h"
#include "stage/render/ScreenGeometry.h"
#include "stage/render/SoftwareRaster.h"
#include "stage/render/TextCache.h"
#include "stage/render/WindowPresenter.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace stage {

class Drawable;

class SDLRenderer final : public Renderer {
public:
    static std::unique_ptr<SDLRenderer> createHeadless(const Size& windowPixels);
    // The presenter from what the machine has, unless a kind is asked for (tests, benchmarks).
    static std::unique_ptr<SDLRenderer> createForWindow(SDL_Window* window,
                                                        WindowPresenter::Kind kind = WindowPresenter::Kind::AUTO);
    ~SDLRenderer() override;

    // clear, root->visit(*this, identity, 1), present. A null root (no scene) draws the clear colour.
    void render(Drawable* root) override;
    // Same frame steps around an arbitrary drawing function (tests, tools). In a window the
    // drawing happens in endFrame: what was drawn with must live until then.
    void beginFrame() override;
    void endFrame() override;

    void setClearColor(const Color4B& c) override { clear_ = c; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool isHeadless() const override { return window_ == nullptr; }

    // The current frame as RGBA, rows top to bottom (headless: the surface; window: read back).
    std::vector<uint8_t> readPixels() const override;
    Color4B pixelAt(int x, int y) const override;  // view coordinates: origin top left
    bool saveScreenshot(const std::string& pngPath) const override;

    // Bytes held in uploaded and scaled copies (textures, glyphs).
    size_t cachedBytes() const;

    // Window: the window showed something else for a while (uncovered, mapped again): shows the
    // whole current frame again now, without drawing it.
    void windowExposed() override;
    // Window: how frames reach the window (null headless).
    WindowPresenter* presenter() const override { return presenter_.get(); }
    // Window: what the window shows, RGBA rows top to bottom.
    std::vector<uint8_t> readShownPixels() const override;
    // Window: what the last frame drew.
    const FrameStats& lastFrameStats() const override { return stats_; }
    // Lets go of the texture's picture copies at once.
    void textureReleased(unsigned textureId) override { pictures_.dropTexture(textureId); }

    // RenderQueue
    void fillRect(const AffineTransform& world, const Rect& rect, const Color4B& color) override;
    void drawTexture(const Texture2D* texture, const Rect& src, const AffineTransform& world, const Rect& dst,
                     const Color4B& tint) override;
    void pushClip(const AffineTransform& world, const Rect& rect) override;
    void popClip() override;
    void drawText(const TextRun& run, const AffineTransform& world, const Color4B& color) override;

private:
    SDLRenderer() = default;
    using IRect = PixelRect;  // half-open, view pixels

    // How text is rasterised for a world transform: glyph pixel size, horizontal resolution,
    // glyph pixels per local unit, and whether glyphs are blended directly (axis-aligned, not
    // stretched beyond the glyph size limit). False when the transform shows nothing.
    struct TextScale {
        int px = 0;
        int hdpi = 72;
        float ppuX = 1.f, ppuY = 1.f;
        bool fast = false;
    };
    // Advances the text's size state (TextCache::rasterSize): once per text and frame.
    bool textScale(const TextRun& run, const AffineTransform& world, TextScale& out);

    bool makeTarget(int w, int h);
    void dropTarget();
    PixelTarget target() const;  // the frame's pixels, for the fast paths
    ScreenQuad toScreen(const AffineTransform& world, const Rect& r) const {
        return stage::toScreen(world, r, height_);
    }
    // Window frames: recording, then drawing and showing what changed (SDLRendererPresentation.cpp).
    IRect currentClip() const { return clips_.empty() ? IRect{0, 0, width_, height_} : clips_.back(); }
    IRect textBounds(const TextRun& run, const AffineTransform& world, const TextScale& ts, IRect clip);
    // The bitmap of glyph `i` of a run at raster size px, from the font it is drawn with (a fallback
    // font's glyph, an emoji, from that font), or null when its cell lies outside the run's own box
    // or outside `clip` (view pixels): culled before anything is rasterised.
    const GlyphBitmap* visibleGlyph(const TextRun& run, size_t i, const AffineTransform& world, const IRect& clip,
                                    int px, int hdpi, int& fontId) const;
    void drawChanges();
    void redraw(const IRect& area);
    void keepOnScreenCopies();
    void ensureCleared(const IRect* opaqueCover);
    void flushRenderer();
    void applyClip();
    void drawQuadTexture(SDL_Texture* tex, int texW, int texH, const Rect& src, const ScreenQuad& q,
                         const Color4B& tint);
    void trimCaches();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowPresenter> presenter_;
    SDL_Renderer* renderer_ = nullptr;  // software renderer drawing into surface_
    SDL_Surface* surface_ = nullptr;    // the frame, ARGB8888
    int width_ = 0;
    int height_ = 0;
    Color4B clear_ = Color4B(0, 0, 0, 255);
    bool needsClear_ = false;
    IRect area_;  // what this pass draws: the whole frame, or (window) one changed rectangle
    bool recording_ = false;
    DrawList before_, now_;  // the last frame's commands and this one's (window)
    bool drawAll_ = true;    // the next window frame draws everything
    Color4B lastClear_ = Color4B(0, 0, 0, 255);
    IRect rendererClip_{-1, -1, -1, -1};  // last clip given to renderer_ while redrawing
    FrameStats stats_;
    const TextScale* replayScale_ = nullptr;  // set while a recorded text is drawn again
    bool rendererDirty_ = false;              // generic renderer calls not yet flushed into the surface
    std::vector<IRect> clips_;
    uint64_t frame_ = 0;
    PictureCache pictures_;
    TextCache text_;
    MappedGlyphScratch glyphScratch_;
};

}  // namespace stage
