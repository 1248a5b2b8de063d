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
// Window (createForWindow): the same software frame, handed each frame to the window through a
// streaming texture of an accelerated SDL renderer where available.
//
// Pictures are uploaded lazily and cached per texture id (glyphs live in the GlyphCache); copies
// not used for a while are freed. No texture is wider or taller than 4096 pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/render/RenderQueue.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace stage {

class Scene;
struct GlyphBitmap;

class SDLRenderer : public RenderQueue {
public:
    static std::unique_ptr<SDLRenderer> createHeadless(const Size& windowPixels);
    static std::unique_ptr<SDLRenderer> createForWindow(SDL_Window* window);
    ~SDLRenderer() override;

    // clear, scene->visit(*this, identity, 1), present. A null scene draws the clear colour.
    void render(Scene* scene);
    // Same frame steps around an arbitrary drawing function (tests, tools).
    void beginFrame();
    void endFrame();

    void setClearColor(const Color4B& c) { clear_ = c; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool isHeadless() const { return window_ == nullptr; }

    // The current frame as RGBA, rows top to bottom (headless: the surface; window: read back).
    std::vector<uint8_t> readPixels() const;
    Color4B pixelAt(int x, int y) const;  // view coordinates: origin top left
    bool saveScreenshot(const std::string& pngPath) const;

    // Bytes held in uploaded and scaled copies (textures, glyphs).
    size_t cachedBytes() const;

    // RenderQueue
    void fillRect(const AffineTransform& world, const Rect& rect, const Color4B& color) override;
    void drawTexture(const Texture2D* texture, const Rect& src, const AffineTransform& world,
                     const Rect& dst, const Color4B& tint) override;
    void pushClip(const AffineTransform& world, const Rect& rect) override;
    void popClip() override;
    void drawText(const TextRun& run, const AffineTransform& world, const Color4B& color) override;

private:
    SDLRenderer() = default;
    struct IRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open, view pixels
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
        float scale = 1.f;  // uploaded size / picture size (pictures above 4096 px are reduced)
    };
    struct Scaled {
        SDL_Surface* surface = nullptr;
        uint64_t lastFrame = 0;
        // Per row, runs of fully opaque / partly transparent pixels (fully transparent ones are
        // left out): packed as x0 | x1 << 15 | partial << 30, rows delimited by rowStart.
        std::vector<uint32_t> runs;
        std::vector<uint32_t> rowStart;
    };
    const Scaled* scaledEntry(const Texture2D* texture, const Rect& src, int w, int h);
    static void buildRuns(Scaled& s);
    struct ScreenQuad {
        float x[4], y[4];  // view pixels: bottom-left, bottom-right, top-right, top-left of local rect
    };

    bool makeTarget(int w, int h);
    void dropTarget();
    void present();
    SDL_Surface* source(const Texture2D* texture);
    ScreenQuad toScreen(const AffineTransform& world, const Rect& r) const;
    bool axisAligned(const AffineTransform& world) const;
    IRect snap(const ScreenQuad& q) const;
    void ensureCleared(const IRect* opaqueCover);
    void flushRenderer();
    void applyClip();
    SDL_Texture* uploaded(const Texture2D* texture);
    void drawQuadTexture(SDL_Texture* tex, int texW, int texH, const Rect& src, const ScreenQuad& q,
                         const Color4B& tint);
    void blendGlyph(const GlyphBitmap& g, int x, int y, const Color4B& color, const IRect& clip);
    void blendGlyphMapped(const GlyphBitmap& g, const AffineTransform& toView, const Rect& part, const Color4B& color,
                          const IRect& clip);
    // The glyph size (pixel size, horizontal resolution) a text is drawn from: its on-screen
    // size, except while that keeps changing (a scale animation), when it stays at the size it
    // was drawn at (within kStretchPercent) until the new size has held for kSteadyFrames frames.
    struct TextSize {
        int px = 0;
        int hdpi = 72;
    };
    TextSize rasterSize(const TextRun& run, int wantPx, int wantHdpi);
    static constexpr int kStretchPercent = 15;
    static constexpr int kSteadyFrames = 8;
    struct TextState {
        int fontId = -1;
        float fontSize = 0.f;
        TextSize size;  // drawn from
        TextSize last;  // asked for last frame
        int steady = 0;  // frames the asked size has held
        uint64_t lastFrame = 0;
    };
    void trimCaches();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* presenter_ = nullptr;   // the window's renderer
    SDL_Texture* streamTexture_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;    // software renderer drawing into surface_
    SDL_Surface* surface_ = nullptr;      // the frame, ARGB8888
    int width_ = 0;
    int height_ = 0;
    Color4B clear_ = Color4B(0, 0, 0, 255);
    bool needsClear_ = false;
    bool rendererDirty_ = false;  // generic renderer calls not yet flushed into the surface
    std::vector<IRect> clips_;
    uint64_t frame_ = 0;
    std::unordered_map<unsigned, Uploaded> textures_;
    std::unordered_map<const void*, TextState> textStates_;  // by TextRun::source
    struct MappedRow {  // blendGlyphMapped: a row's pixels k0..k1 and the 16.16 bitmap point of k0
        int k0, k1;
        int32_t u, v;
    };
    std::vector<MappedRow> mappedRows_;       // kept to reuse their room
    std::vector<const uint8_t*> mappedLines_;  // blendGlyphMapped: the bitmap's rows
    std::unordered_map<unsigned, Scaled> sources_;  // pictures as ARGB surfaces
    std::unordered_map<std::string, Scaled> scaled_;  // pictures at their on-screen size
};

}  // namespace stage
