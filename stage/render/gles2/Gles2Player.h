#pragma once
// Plays a frame's DrawList on an OpenGL ES 2 context, the GPU's counterpart of CpuPlayer:
// the whole frame every time, from the clear colour up, as quads batched into few draw calls.
//
// - Pictures are textures, uploaded once per texture id from the pixels the Texture2D keeps (and
//   again in a new context); a texture unused for a while, or released, goes.
// - Text comes from a glyph atlas (Gles2GlyphAtlas) of the glyphs rasterised at the size each run
//   was recorded at, so it is as sharp as the software frame's; colour glyphs keep their colours.
// - Fills sample the atlas's white block, so that rectangles and text share a batch. A picture
//   whose pixels are all one colour (a plain background) is drawn as a fill of that colour.
// - The clip in force is the scissor rectangle; a run's own box cuts its glyph quads.
// - Rotation, scale and opacity are in the vertices: corners mapped by the world transform, the
//   colour's alpha. Upright rectangles and pictures are snapped to whole pixels, and upright glyphs
//   placed on whole pixels, as the software player draws them; upright pictures are filtered, and
//   turned or mirrored ones take the texel under each pixel's centre, as the software player's.
// Consecutive quads with the same texture, clip and blending are one draw call. The vertices go
// to one buffer, of which only the part that differs from the last frame's is handed to GL; an
// opaque rectangle over the whole view becomes the clear colour.
//
// What each play hands to GL is counted (lastStats): bytes of pixels, vertices and uniforms, and
// draw calls. GL thread only, with the context current (but for contextLost()).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/base/Types.h"
#include "stage/render/DrawList.h"
#include "stage/render/gles2/Gles2GlyphAtlas.h"

namespace stage {

class Texture2D;

class Gles2Player {
public:
    // A texture unused for this many frames goes (its Texture2D keeps the pixels).
    static constexpr uint64_t kTextureKeepFrames = 400;

    Gles2Player() = default;
    ~Gles2Player() = default;  // GL objects are the context's: destroy() or contextLost() first
    Gles2Player(const Gles2Player&) = delete;
    Gles2Player& operator=(const Gles2Player&) = delete;

    // Makes the program and buffers in the current context; false (with error()) when refused.
    bool create();
    void destroy();
    // The context is gone with every object of it: all is forgotten, and made again from the
    // textures' and glyph cache's pixels as frames draw.
    void contextLost();
    bool ready() const { return program_ != 0; }
    const std::string& error() const { return error_; }

    // Draws `list` (recorded for a frame of frameW x frameH pixels) over the whole viewport of
    // viewW x viewH pixels, from `clear` up. False when not ready or GL reported an error.
    bool play(const DrawList& list, const Color4B& clear, int frameW, int frameH, int viewW, int viewH);

    // The texture with this id is gone: its copy goes at the next play (context current then).
    void textureReleased(unsigned textureId);

    struct Stats {
        uint64_t bytes = 0;       // handed to GL: texture pixels, vertices, indices, uniforms
        uint64_t pixelBytes = 0;  // of which texture pixels (pictures and glyphs)
        uint32_t drawCalls = 0;
        uint32_t quads = 0;
    };
    const Stats& lastStats() const { return stats_; }
    // Every play's since creation.
    const Stats& totals() const { return totals_; }
    size_t textureCount() const { return textures_.size(); }
    const Gles2GlyphAtlas& atlas() const { return atlas_; }

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct Picture {
        unsigned texture = 0;
        uint64_t lastFrame = 0;
        bool uniform = false;  // every pixel the same colour: drawn as a fill, never uploaded
        int filter = 0;        // the texture's sampling now: 1 nearest, 0 filtered
        Color4B color;         // that colour
    };
    struct Batch {
        unsigned texture = 0;
        PixelRect scissor;
        bool blend = true;
        int filter = -1;  // a picture's sampling: 1 nearest, 0 filtered; -1 the texture's own (atlas)
        uint32_t firstQuad = 0, quads = 0;
        Picture* picture = nullptr;  // the picture whose texture it samples (none for the atlas)
    };

    // The picture's entry, its texture uploaded unless it is of one colour; null when it has none.
    Picture* pictureOf(const Texture2D* texture);
    void fillQuad(const DrawCommand& c, const Color4B& color);
    void quad(unsigned texture, const PixelRect& scissor, bool blend, const float* xs, const float* ys, float u0,
              float v0, float u1, float v1, const Color4B& color, int filter = -1, Picture* picture = nullptr);
    void fill(const DrawCommand& c);
    void picture(const DrawCommand& c);
    void text(const DrawList& list, const DrawCommand& c);
    // The white texel of the atlas page the last batch uses (or the first page's).
    unsigned whiteTexture(float& u, float& v);
    bool ensureIndices(size_t quads);
    // Sets how a bound picture texture is sampled, when it is not so already.
    static void setFilter(Picture& picture, int filter);
    void dropReleased();

    unsigned program_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    int posAttr_ = -1, uvAttr_ = -1, colorAttr_ = -1, viewUniform_ = -1, samplerUniform_ = -1;
    int maxTextureSide_ = 2048;
    bool uintIndices_ = false;
    size_t indexQuads_ = 0;  // quads the index buffer covers
    std::string error_;

    Gles2GlyphAtlas atlas_;
    std::unordered_map<unsigned, Picture> textures_;
    std::vector<unsigned> released_;
    std::vector<uint8_t> scratch_;

    // This frame's quads, and what the vertex buffer holds.
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<Vertex> uploaded_;
    size_t bufferVertices_ = 0;  // the vertex buffer's size
    Color4B clear_;
    float viewScale_[2] = {0, 0};
    bool viewScaleSet_ = false;
    int height_ = 0, width_ = 0;
    uint64_t frame_ = 0;
    Stats stats_, totals_;
};

}  // namespace stage
