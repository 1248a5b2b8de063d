/*
 * Turns a draw list into textured quads and draws them with one shader, merging neighbours that
 * share their GL state. play() walks the commands, and fills, pictures and glyphs append vertices
 * and batches in paint order; only then are indices and changed vertices uploaded, the surface
 * cleared and the batches drawn. Because drawing waits, a covering fill can still discard what
 * came before it. Pictures are cached as textures by id and glyphs live in the atlas, both aged by
 * the frame counter after drawing. create() must succeed before play() can draw.
 */
#include "stage/render/gles2/Gles2Player.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "stage/render/gles2/Gles2Program.h"
#include "stage/render/GlyphCache.h"
#include "stage/render/GlyphPlacement.h"
#include "stage/render/ScreenGeometry.h"
#include "stage/render/Texture2D.h"

namespace stage {

namespace {

// Positions in view pixels (origin top left) to clip space.
const char* const kVertexShader = R"(attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec2 u_view;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x * u_view.x - 1.0, 1.0 - a_position.y * u_view.y, 0.0, 1.0);
}
)";

// High precision where there is one: texture coordinates must pick single texels of large pages.
const char* const kFragmentShader = R"(#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 v_uv;
varying vec4 v_color;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

// Runs of up to this many glyphs have all their glyphs added to the atlas at once.
constexpr size_t kWholeRunGlyphs = 512;

constexpr size_t kShortIndexQuads = 16384;  // 65536 vertices: the most 16-bit indices reach

// Matches whole words only: a longer name that merely contains the wanted one is passed over, and
// the search goes on one character later. A null string, as without a current context, counts as
// not having the extension.
bool hasExtension(const char* name) {
    const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const size_t n = std::strlen(name);
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name))
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

}  // namespace

bool Gles2Player::create() {
    // Objects of an earlier create() are deleted first. After a lost context contextLost() must
    // have run by now, or old names would be deleted in the new context.
    destroy();
    error_.clear();
    const GLuint program = linkGles2Program(kVertexShader, kFragmentShader, error_);
    if (!program) return false;
    program_ = program;
    posAttr_ = glGetAttribLocation(program_, "a_position");
    uvAttr_ = glGetAttribLocation(program_, "a_uv");
    colorAttr_ = glGetAttribLocation(program_, "a_color");
    viewUniform_ = glGetUniformLocation(program_, "u_view");
    samplerUniform_ = glGetUniformLocation(program_, "u_texture");
    glUseProgram(program_);
    glUniform1i(samplerUniform_, 0);
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    vertexBuffer_ = buffers[0];
    indexBuffer_ = buffers[1];
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    maxTextureSide_ = std::max(64, int(maxSide));
    atlas_.setMaxTextureSide(maxTextureSide_);
    uintIndices_ = hasExtension("GL_OES_element_index_uint");
    if (glGetError() != GL_NO_ERROR) {
        error_ = "the context refused the player's buffers";
        // destroy() leaves error_ alone, so the caller can still read the reason.
        destroy();
        return false;
    }
    return true;
}

void Gles2Player::destroy() {
    // program_ stands for the whole set: create() makes the other objects only after it, so zero
    // means there is nothing to delete and GL is not called.
    if (program_) {
        atlas_.release();
        for (auto& [id, p] : textures_) {
            GLuint t = p.texture;
            if (t) glDeleteTextures(1, &t);
        }
        GLuint buffers[2] = {vertexBuffer_, indexBuffer_};
        glDeleteBuffers(2, buffers);
        glDeleteProgram(program_);
    }
    contextLost();
}

void Gles2Player::contextLost() {
    program_ = vertexBuffer_ = indexBuffer_ = 0;
    posAttr_ = uvAttr_ = colorAttr_ = viewUniform_ = samplerUniform_ = -1;
    indexQuads_ = 0;
    atlas_.contextLost();
    textures_.clear();
    released_.clear();
    // The record of what GL holds must go with the objects: a stale uploaded_ or viewScaleSet_
    // would make play() skip data that the new buffer and program never received.
    uploaded_.clear();
    bufferVertices_ = 0;
    viewScaleSet_ = false;
}

void Gles2Player::textureReleased(unsigned textureId) {
    // Only noted here, without touching GL; the next play() deletes the texture. An id with no
    // entry needs no note.
    if (textures_.count(textureId)) released_.push_back(textureId);
}

void Gles2Player::dropReleased() {
    for (unsigned id : released_) {
        auto it = textures_.find(id);
        if (it == textures_.end()) continue;
        GLuint t = it->second.texture;
        if (t) glDeleteTextures(1, &t);
        textures_.erase(it);
    }
    released_.clear();
}

// ---------------------------------------------------------------------------------------------
// Pictures

Gles2Player::Picture* Gles2Player::pictureOf(const Texture2D* texture) {
    // The cache goes by id and does not look at the pixels again while the entry lives. Batches
    // keep the returned pointer through the frame, so entries have to stay put while others are
    // added.
    auto it = textures_.find(texture->getName());
    if (it != textures_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    const std::vector<uint8_t>& pixels = texture->getPixels();
    if (w <= 0 || h <= 0 || pixels.size() < size_t(w) * size_t(h) * 4) return nullptr;
    // A picture of one colour needs no texture: picture() draws it as a fill, which can join a
    // batch of text and other fills.
    if (texture->isOneColor()) {
        Picture p;
        p.lastFrame = frame_;
        p.uniform = true;
        p.color = texture->getOneColor();
        return &(textures_[texture->getName()] = p);
    }
    // Larger than the context's textures: reduced, each texel the pixel under its centre.
    int tw = w, th = h;
    const uint8_t* data = pixels.data();
    if (w > maxTextureSide_ || h > maxTextureSide_) {
        // With a limit of 2048, a 4096 x 1000 picture becomes 2048 x 500. One of 10000 x 2 would
        // come to zero rows, which the clamp lifts to 1.
        const float s = float(maxTextureSide_) / float(std::max(w, h));
        tw = std::clamp(int(float(w) * s), 1, maxTextureSide_);
        th = std::clamp(int(float(h) * s), 1, maxTextureSide_);
        scratch_.resize(size_t(tw) * size_t(th) * 4);
        for (int y = 0; y < th; ++y) {
            // For 1000 rows reduced to 500, row 0 takes source row int(0.5 * 2) = 1 and row 1
            // takes row 3; min() keeps float rounding from passing the last row.
            const int sy = std::min(h - 1, int((float(y) + 0.5f) * float(h) / float(th)));
            for (int x = 0; x < tw; ++x) {
                const int sx = std::min(w - 1, int((float(x) + 0.5f) * float(w) / float(tw)));
                std::memcpy(&scratch_[(size_t(y) * size_t(tw) + size_t(x)) * 4],
                            &pixels[(size_t(sy) * size_t(w) + size_t(sx)) * 4], 4);
            }
        }
        data = scratch_.data();
    }
    const GLuint t = makeGles2Texture(GL_LINEAR);
    // The alignment is state of the context and the atlas sets it to 1, so it is set again here;
    // RGBA rows are whole multiples of 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    const size_t bytes = size_t(tw) * size_t(th) * 4;
    stats_.bytes += bytes;
    stats_.pixelBytes += bytes;
    Picture p;
    p.texture = t;
    p.lastFrame = frame_;
    return &(textures_[texture->getName()] = p);
}

// The filter belongs to the texture bound at the moment, so the caller binds the picture's texture
// first. The last value is remembered, and GL is called only when a picture changes between
// filtered (0) and nearest (1).
void Gles2Player::setFilter(Picture& picture, int filter) {
    if (picture.filter == filter) return;
    const GLint f = filter ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    picture.filter = filter;
}

// ---------------------------------------------------------------------------------------------
// Quads

void Gles2Player::quad(unsigned texture, const PixelRect& scissor, bool blend, const float* xs, const float* ys,
                       float u0, float v0, float u1, float v1, const Color4B& color, int filter, Picture* picture) {
    // Corners bottom-left, bottom-right, top-right, top-left of the local rectangle; the local
    // bottom edge takes the texture's lower row (v1).
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v1, v1, v0, v0};
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(Vertex{xs[i], ys[i], us[i], vs[i], color.r, color.g, color.b, color.a});
    // Only the last batch may be extended: joining an earlier one would paint the quad beneath
    // what was added in between.
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        // Blending an opaque quad gives its own colour: it may join a blending batch.
        if (last.texture == texture && last.scissor == scissor && last.filter == filter && (last.blend || !blend)) {
            ++last.quads;
            return;
        }
    }
    // The four vertices are already in, so with 12 of them the new batch starts at quad 12 / 4 - 1
    // = 2.
    batches_.push_back(Batch{texture, scissor, blend, filter, uint32_t(vertices_.size() / 4 - 1), 1, picture});
}

unsigned Gles2Player::whiteTexture(float& u, float& v) {
    // If the last batch draws from an atlas page, the fill takes that page's white block and may
    // join the batch; after a picture, or at the start, page 0 serves.
    int page = batches_.empty() ? -1 : atlas_.pageOf(batches_.back().texture);
    if (page < 0) page = 0;
    // pageTexture() comes first because it may create page 0, whose real side whiteTexel() then
    // divides by.
    const unsigned t = atlas_.pageTexture(page);
    atlas_.whiteTexel(page, u, v);
    return t;
}

void Gles2Player::fill(const DrawCommand& c) { fillQuad(c, c.color); }

void Gles2Player::fillQuad(const DrawCommand& c, const Color4B& color) {
    float u = 0, v = 0;
    const bool blend = color.a != 255;
    if (axisAligned(c.world)) {
        const PixelRect box = snap(toScreen(c.world, c.rect, height_));
        if (box.intersection(c.clip).empty()) return;
        // An opaque rectangle over the whole view hides everything before it: it is the clear.
        if (!blend && box.contains(PixelRect{0, 0, width_, height_}) && c.clip == PixelRect{0, 0, width_, height_}) {
            // What is queued so far would be painted over, so it is dropped and play() clears with
            // this colour instead; later commands add to the emptied lists as usual.
            vertices_.clear();
            batches_.clear();
            clear_ = color;
            return;
        }
        const unsigned t = whiteTexture(u, v);
        const float xs[4] = {float(box.x0), float(box.x1), float(box.x1), float(box.x0)};
        const float ys[4] = {float(box.y1), float(box.y1), float(box.y0), float(box.y0)};
        quad(t, c.clip, blend, xs, ys, u, v, u, v, color);
        return;
    }
    const ScreenQuad q = toScreen(c.world, c.rect, height_);
    const unsigned t = whiteTexture(u, v);
    quad(t, c.clip, blend, q.x, q.y, u, v, u, v, color);
}

void Gles2Player::picture(const DrawCommand& c) {
    const Texture2D* texture = c.texture;
    if (!texture || texture->isEmpty()) return;
    Picture* pic = pictureOf(texture);
    if (!pic) return;
    if (pic->uniform) {
        // Rounds to the nearest value: 200 by 255 stays 200, and 128 by 128 gives (16384 + 127) /
        // 255 = 64.
        auto mul = [](uint8_t x, uint8_t y) { return uint8_t((unsigned(x) * unsigned(y) + 127) / 255); };
        fillQuad(c, Color4B(mul(pic->color.r, c.color.r), mul(pic->color.g, c.color.g), mul(pic->color.b, c.color.b),
                            mul(pic->color.a, c.color.a)));
        return;
    }
    const unsigned t = pic->texture;
    const float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    // Divided by the picture's own size, not the uploaded one, so the fractions hold for a reduced
    // texture too: columns 32 to 64 of 128 give 0.25 to 0.5.
    const float u0 = c.src.getMinX() / tw, u1 = c.src.getMaxX() / tw;
    const float v0 = c.src.getMinY() / th, v1 = c.src.getMaxY() / th;
    const bool blend = !(texture->isOpaque() && c.color.a == 255);
    // Upright, or turned over left to right and otherwise upright (a mirrored screen): filtered
    // from the whole texture, a mirrored one with its columns taken right to left, the mirror
    // image of the plain one as the software player draws it.
    const bool mirrored = mirroredAxisAligned(c.world);
    if (mirrored || axisAligned(c.world)) {
        const PixelRect box = snap(toScreen(c.world, c.rect, height_));
        if (box.empty() || box.intersection(c.clip).empty()) return;
        const float xs[4] = {float(box.x0), float(box.x1), float(box.x1), float(box.x0)};
        const float ys[4] = {float(box.y1), float(box.y1), float(box.y0), float(box.y0)};
        quad(t, c.clip, blend, xs, ys, mirrored ? u1 : u0, v0, mirrored ? u0 : u1, v1, c.color, 0, pic);
        return;
    }
    const ScreenQuad q = toScreen(c.world, c.rect, height_);
    quad(t, c.clip, blend, q.x, q.y, u0, v0, u1, v1, c.color, 1, pic);
}

void Gles2Player::text(const DrawList& list, const DrawCommand& c) {
    const TextRun run = list.textRun(c);
    const TextScale ts = recordedTextScale(c.rasterPx, c.rasterHdpi, c.rasterFast, run.fontSize);
    const PixelRect clip = runClip(run, c.world, c.clip, height_);
    if (clip.empty()) return;
    // Finds the glyph in the atlas or, on a miss, adds it from the glyph cache's bitmap. The key
    // holds the font, the size and the code point, so the same letter at another size is another
    // entry. A negative fontId falls back to the run's font. Null means that no texture can hold
    // the glyph, and the drawing loop skips it.
    auto glyphOf = [&](size_t i) {
        const PlacedGlyph& pg = run.glyphs[i];
        const int fontId = pg.fontId >= 0 ? pg.fontId : run.fontId;
        const uint64_t key = GlyphCache::key(fontId, ts.px, ts.hdpi, pg.codepoint);
        const Gles2GlyphAtlas::Glyph* g = atlas_.find(key);
        return g ? g : atlas_.add(key, GlyphCache::instance().glyph(fontId, ts.px, ts.hdpi, pg.codepoint));
    };
    // A line that moves (the banner) brings its glyphs into view one after another: all of a
    // short run's glyphs go into the atlas when it is first drawn, so that moving it later hands
    // nothing but vertices to GL.
    if (run.count <= kWholeRunGlyphs)
        for (size_t i = 0; i < run.count; ++i) glyphOf(i);
    for (size_t i = 0; i < run.count; ++i) {
        const PixelRect cell = glyphCell(run, i, c.world, height_);
        // In a run of more than 512 glyphs this test comes before the first atlas lookup, so
        // glyphs out of view are not uploaded.
        if (!cellMeets(cell, clip)) continue;
        const PlacedGlyph& pg = run.glyphs[i];
        const Gles2GlyphAtlas::Glyph* g = glyphOf(i);
        if (!g || g->page < 0) continue;
        const unsigned t = atlas_.pageTexture(g->page);
        // Colour glyphs keep their colours: only the opacity applies.
        const Color4B color = g->color ? Color4B(255, 255, 255, c.color.a) : c.color;
        const float du = g->u1 - g->u0, dv = g->v1 - g->v0;
        if (ts.fast) {
            // Upright at its size: on whole pixels, cut to the run's clip.
            const Vec2 pen = c.world.apply(Vec2(pg.x, pg.baseline));
            const int gx = int(std::lround(pen.x)) + g->left;
            // Screen rows count down and local ones up: at height 720 a pen at 100.4 gives
            // lround(619.6) = 620, and a top of -14 puts the first row at 606.
            const int gy = int(std::lround(float(height_) - pen.y)) + g->top;
            const PixelRect vis = PixelRect{gx, gy, gx + g->width, gy + g->height}.intersection(clip);
            if (vis.empty()) continue;
            const float fw = float(g->width), fh = float(g->height);
            const float xs[4] = {float(vis.x0), float(vis.x1), float(vis.x1), float(vis.x0)};
            const float ys[4] = {float(vis.y1), float(vis.y1), float(vis.y0), float(vis.y0)};
            // The texture coordinates are cut in step with the quad: if a glyph 10 pixels wide
            // starts at 95 and the clip at 100, u begins at 5 / 10 of du. As the geometry carries
            // the cut, the scissor stays c.clip, and runs that differ only in their own clip can
            // share a batch.
            quad(t, c.clip, true, xs, ys, g->u0 + du * float(vis.x0 - gx) / fw, g->v0 + dv * float(vis.y0 - gy) / fh,
                 g->u0 + du * float(vis.x1 - gx) / fw, g->v0 + dv * float(vis.y1 - gy) / fh, color);
            continue;
        }
        // The bitmap in local space (y up): its top left corner at (lx0, ly1), a bitmap pixel being
        // 1 / ppuX by 1 / ppuY local units; cut to the run's own box there.
        const float lw = float(g->width) / ts.ppuX, lh = float(g->height) / ts.ppuY;
        const float lx0 = pg.x + float(g->left) / ts.ppuX;
        const float ly1 = pg.baseline - float(g->top) / ts.ppuY;
        float rx0 = lx0, rx1 = lx0 + lw, ry0 = ly1 - lh, ry1 = ly1;
        if (run.clipped) {
            rx0 = std::max(rx0, run.clip.getMinX());
            rx1 = std::min(rx1, run.clip.getMaxX());
            ry0 = std::max(ry0, run.clip.getMinY());
            ry1 = std::min(ry1, run.clip.getMaxY());
            if (rx1 <= rx0 || ry1 <= ry0) continue;
        }
        const ScreenQuad q = toScreen(c.world, Rect(rx0, ry0, rx1 - rx0, ry1 - ry0), height_);
        // Local y grows upwards but v downwards, so distances are taken from the top edge ly1: 2
        // units cut from the top of a 10 unit glyph start v at 0.2 of dv.
        quad(t, c.clip, true, q.x, q.y, g->u0 + du * (rx0 - lx0) / lw, g->v0 + dv * (ly1 - ry1) / lh,
             g->u0 + du * (rx1 - lx0) / lw, g->v0 + dv * (ly1 - ry0) / lh, color);
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

bool Gles2Player::ensureIndices(size_t quads) {
    // The index pattern does not depend on the frame, so the buffer is written again only when it
    // covers too few quads.
    if (quads <= indexQuads_) return true;
    const size_t limit = uintIndices_ ? (size_t(1) << 24) : kShortIndexQuads;
    if (quads > limit) return false;
    size_t want = 1024;
    while (want < quads) want <<= 1;
    // 3000 quads round up to 4096. With 16-bit indices the cap is 16384 quads, whose last vertex
    // is 16383 * 4 + 3 = 65535.
    want = std::min(want, limit);
    const bool wide = want > kShortIndexQuads;
    std::vector<uint8_t> data(want * 6 * (wide ? 4 : 2));
    for (size_t q = 0; q < want; ++q) {
        const uint32_t b = uint32_t(q * 4);
        const uint32_t idx[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        for (int k = 0; k < 6; ++k) {
            if (wide) {
                std::memcpy(&data[(q * 6 + size_t(k)) * 4], &idx[k], 4);
            } else {
                const uint16_t s = uint16_t(idx[k]);
                std::memcpy(&data[(q * 6 + size_t(k)) * 2], &s, 2);
            }
        }
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.size()), data.data(), GL_STATIC_DRAW);
    stats_.bytes += data.size();
    indexQuads_ = want;
    return true;
}

bool Gles2Player::play(const DrawList& list, const Color4B& clear, int frameW, int frameH, int viewW, int viewH) {
    stats_ = Stats{};
    if (!ready() || frameW <= 0 || frameH <= 0 || viewW <= 0 || viewH <= 0) return false;
    ++frame_;
    atlas_.setFrame(frame_);
    // Released textures go before the commands are walked, so an id used again in this list gets a
    // fresh upload instead of the old picture.
    dropReleased();
    width_ = frameW;
    height_ = frameH;
    clear_ = clear;
    vertices_.clear();
    batches_.clear();
    for (const DrawCommand& c : list.commands()) {
        // A command that is clipped away is not prepared at all: its picture is neither uploaded
        // nor marked as used.
        if (c.clip.empty()) continue;
        switch (c.kind) {
            case DrawCommand::Kind::FILL: fill(c); break;
            case DrawCommand::Kind::PICTURE: picture(c); break;
            case DrawCommand::Kind::TEXT: text(list, c); break;
        }
    }
    const uint64_t glyphBytes = atlas_.takeUploadedBytes();
    stats_.bytes += glyphBytes;
    stats_.pixelBytes += glyphBytes;

    size_t quads = vertices_.size() / 4;
    if (!ensureIndices(quads)) {
        // More quads than indices can reach: those beyond are left out.
        ensureIndices(uintIndices_ ? (size_t(1) << 24) : kShortIndexQuads);
        quads = std::min(quads, indexQuads_);
    }
    stats_.quads = uint32_t(quads);

    // Only what differs from what the buffer holds is handed over.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const size_t n = quads * 4;
    if (n > bufferVertices_) {
        size_t capacity = 4096;
        while (capacity < n) capacity <<= 1;
        // The larger buffer starts without contents, so all n vertices are sent; 5000 of them lead
        // to a capacity of 8192. uploaded_ then mirrors the buffer for the next frame's
        // comparison.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(n * sizeof(Vertex)), vertices_.data());
        stats_.bytes += n * sizeof(Vertex);
        bufferVertices_ = capacity;
        uploaded_.assign(vertices_.begin(), vertices_.begin() + long(n));
    } else {
        size_t first = 0;
        const size_t common = std::min(n, uploaded_.size());
        while (first < common && std::memcmp(&vertices_[first], &uploaded_[first], sizeof(Vertex)) == 0) ++first;
        size_t end = n;
        // The tails line up only when both lists have the same length. With 400 vertices, of which
        // just the four of quad 50 moved, first is 200 and end 204, and four vertices are sent.
        if (n == uploaded_.size())
            while (end > first && std::memcmp(&vertices_[end - 1], &uploaded_[end - 1], sizeof(Vertex)) == 0) --end;
        if (end > first) {
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * sizeof(Vertex)),
                            GLsizeiptr((end - first) * sizeof(Vertex)), vertices_.data() + first);
            stats_.bytes += (end - first) * sizeof(Vertex);
        }
        uploaded_.assign(vertices_.begin(), vertices_.begin() + long(n));
    }

    glViewport(0, 0, viewW, viewH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // glClear obeys the scissor, so the test must be off for the whole surface to be cleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(float(clear_.r) / 255.f, float(clear_.g) / 255.f, float(clear_.b) / 255.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program_);
    // In a frame 1280 wide, x = 640 times 2 / 1280 less 1 is 0, the middle. The frame's size
    // counts here, not the view's; the viewport does the stretching.
    const float view[2] = {2.f / float(frameW), 2.f / float(frameH)};
    if (!viewScaleSet_ || view[0] != viewScale_[0] || view[1] != viewScale_[1]) {
        glUniform2f(viewUniform_, view[0], view[1]);
        stats_.bytes += sizeof view;
        viewScale_[0] = view[0];
        viewScale_[1] = view[1];
        viewScaleSet_ = true;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const auto stride = GLsizei(sizeof(Vertex));
    glEnableVertexAttribArray(GLuint(posAttr_));
    glVertexAttribPointer(GLuint(posAttr_), 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(GLuint(uvAttr_));
    glVertexAttribPointer(GLuint(uvAttr_), 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(GLuint(colorAttr_));
    glVertexAttribPointer(GLuint(colorAttr_), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    // Colours carry straight alpha and are weighted by it here. Alpha has its own factors to keep
    // the surface at 1: 0.5 over 1 gives 0.5 + 0.5, where weighting it as well would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    // Must agree with the index width ensureIndices() wrote, which follows from the same
    // comparison.
    const bool wide = indexQuads_ > kShortIndexQuads;
    const float sx = float(viewW) / float(frameW), sy = float(viewH) / float(frameH);
    unsigned bound = 0;
    // -1 matches neither state, so the first batch sets blending whatever was left on before.
    int blending = -1;
    for (const Batch& b : batches_) {
        if (b.firstQuad >= quads) break;
        const uint32_t count = std::min<uint32_t>(b.quads, uint32_t(quads) - b.firstQuad);
        if (b.texture != bound) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            bound = b.texture;
        }
        // The batch's own picture: its entry stays until the textures unused for a while go, after
        // the batches are drawn.
        if (b.picture && b.filter >= 0) setFilter(*b.picture, b.filter);
        if (int(b.blend) != blending) {
            if (b.blend)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            blending = int(b.blend);
        }
        // The clip in view pixels; GL's rows count from the bottom.
        const int x0 = int(std::floor(float(b.scissor.x0) * sx)), x1 = int(std::ceil(float(b.scissor.x1) * sx));
        const int y0 = int(std::floor(float(b.scissor.y0) * sy)), y1 = int(std::ceil(float(b.scissor.y1) * sy));
        // Edges are rounded outwards so that no partly covered pixel is lost. From 720 to 1080
        // rows, clip rows 10 to 21 become 15 to 32, so the scissor starts at 1080 - 32 = 1048 and
        // is 17 high.
        glScissor(x0, viewH - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        glDrawElements(GL_TRIANGLES, GLsizei(count * 6), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(size_t(b.firstQuad) * 6 * (wide ? 4 : 2)));
        ++stats_.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisableVertexAttribArray(GLuint(posAttr_));
    glDisableVertexAttribArray(GLuint(uvAttr_));
    glDisableVertexAttribArray(GLuint(colorAttr_));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Textures unused for a while go (their pictures keep the pixels), and atlas pages no glyph uses.
    for (auto it = textures_.begin(); it != textures_.end();) {
        // An entry last used in frame 10 goes in frame 10 + kTextureKeepFrames + 1. This has to
        // follow the draw loop, since batches point at these entries.
        if (it->second.lastFrame + kTextureKeepFrames < frame_) {
            GLuint t = it->second.texture;
            if (t) glDeleteTextures(1, &t);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    atlas_.endFrame();
    totals_.bytes += stats_.bytes;
    totals_.pixelBytes += stats_.pixelBytes;
    totals_.drawCalls += stats_.drawCalls;
    totals_.quads += stats_.quads;
    return glGetError() == GL_NO_ERROR;
}

}  // namespace stage
