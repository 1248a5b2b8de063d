/*
 * Keeps one texture the size of the frame and draws it over the viewport as a textured quad.
 * create() makes the program, the quad's buffer and a texture without storage; the first present()
 * gives it storage and the whole picture, and later ones of the same size replace only the changed
 * rectangles. texWidth_ and texHeight_ decide between the two, and zero forces a whole upload.
 * destroy() needs the context that owns the objects, while contextLost() only forgets them.
 */
#include "stage/render/gles2/Gles2FrameTexture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

#include "stage/render/gles2/Gles2Program.h"

namespace stage {

namespace {

const char* const kVertexShader = R"(attribute vec2 a_position;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// Texture coordinates need more than medium precision to pick single texels of a frame
// thousands of pixels wide; high precision is optional in fragment shaders of ES 2.
const char* const kFragmentShader = R"(#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 v_uv;
uniform sampler2D u_frame;
void main() {
    gl_FragColor = texture2D(u_frame, v_uv);
}
)";

// Two triangles as a strip over the viewport: the frame's first row (v = 0) at the top.
const GLfloat kQuad[] = {
    -1.f, 1.f,  0.f, 0.f,  // top left
    -1.f, -1.f, 0.f, 1.f,  // bottom left
    1.f,  1.f,  1.f, 0.f,  // top right
    1.f,  -1.f, 1.f, 1.f,  // bottom right
};

}  // namespace

bool Gles2FrameTexture::create() {
    // Makes a repeated call harmless to the objects of the current context: they are deleted
    // before new ones are made.
    destroy();
    error_.clear();
    const GLuint program = linkGles2Program(kVertexShader, kFragmentShader, error_);
    if (!program) return false;
    program_ = program;
    positionAttr_ = glGetAttribLocation(program_, "a_position");
    uvAttr_ = glGetAttribLocation(program_, "a_uv");
    samplerUniform_ = glGetUniformLocation(program_, "u_frame");

    GLuint buffers[1] = {0};
    glGenBuffers(1, buffers);
    quad_ = buffers[0];
    glBindBuffer(GL_ARRAY_BUFFER, quad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Pixel for pixel: no filtering, no mipmaps (frames are rarely a power of two wide).
    texture_ = makeGles2Texture(GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    texWidth_ = texHeight_ = 0;
    // GL holds an error until it is asked for, so one check covers the calls above. destroy()
    // leaves error_ alone, and the message survives it.
    if (glGetError() != GL_NO_ERROR) {
        error_ = "the context refused the frame's texture or quad";
        destroy();
        return false;
    }
    return true;
}

void Gles2FrameTexture::destroy() {
    if (texture_) {
        GLuint t = texture_;
        glDeleteTextures(1, &t);
    }
    if (quad_) {
        GLuint b = quad_;
        glDeleteBuffers(1, &b);
    }
    if (program_) glDeleteProgram(program_);
    // With the objects deleted, the same reset as for a lost context clears the ids and sizes.
    contextLost();
}

void Gles2FrameTexture::contextLost() {
    // No GL call here: the old context may be gone, and in a new one these ids could belong to
    // other objects.
    program_ = texture_ = quad_ = 0;
    positionAttr_ = uvAttr_ = samplerUniform_ = -1;
    texWidth_ = texHeight_ = 0;
}

// Sends one rectangle to the bound texture; r must already be clipped to the frame, as present()
// does.
void Gles2FrameTexture::upload(const uint8_t* rgba, int width, const Rect& r) {
    const size_t stride = size_t(width) * 4, rowBytes = size_t(r.w) * 4;
    // For a frame 100 wide and a rectangle at x 5, y 2, the first byte is 2 * 400 + 5 * 4 = 820.
    const uint8_t* first = rgba + size_t(r.y) * stride + size_t(r.x) * 4;
    const uint8_t* pixels = first;
    // ES 2 has no GL_UNPACK_ROW_LENGTH: a rectangle narrower than the frame is packed first.
    if (r.w != width) {
        rows_.resize(rowBytes * size_t(r.h));
        for (int y = 0; y < r.h; ++y)
            std::memcpy(rows_.data() + size_t(y) * rowBytes, first + size_t(y) * stride, rowBytes);
        pixels = rows_.data();
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    uploaded_ += size_t(r.w) * size_t(r.h);
}

bool Gles2FrameTexture::present(const uint8_t* rgba, int width, int height, const std::vector<Rect>& changed) {
    // Reset before the checks, so a refused present counts no pixels.
    uploaded_ = 0;
    if (!ready() || !rgba || width <= 0 || height <= 0) return false;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (width > maxSide || height > maxSide) {
        error_ = "the frame is larger than the context's textures";
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // RGBA rows are whole multiples of 4 bytes
    if (width != texWidth_ || height != texHeight_) {
        // A new size or a new texture takes the whole picture, and the changed rectangles are not
        // looked at.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        texWidth_ = width;
        texHeight_ = height;
        uploaded_ = size_t(width) * size_t(height);
    } else {
        for (Rect r : changed) {
            // The far edges come from the original x and y, before those are raised to 0. With x =
            // -3 and w = 10, x1 is 7 and the clipped width 7; raising x first would give 10.
            const int x1 = std::min(width, r.x + std::max(0, r.w)), y1 = std::min(height, r.y + std::max(0, r.h));
            r.x = std::max(0, r.x);
            r.y = std::max(0, r.y);
            r.w = x1 - r.x;
            r.h = y1 - r.y;
            if (r.w > 0 && r.h > 0) upload(rgba, width, r);
        }
    }

    // Any of these left on by other drawing could blend, hide or cut the quad. They are not
    // switched back afterwards.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(samplerUniform_, 0);
    glBindBuffer(GL_ARRAY_BUFFER, quad_);
    const auto stride = GLsizei(4 * sizeof(GLfloat));
    glEnableVertexAttribArray(GLuint(positionAttr_));
    glVertexAttribPointer(GLuint(positionAttr_), 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(GLuint(uvAttr_));
    // With a buffer bound, the pointer is a byte offset: each vertex is 16 bytes, and its texture
    // coordinates start 8 bytes in, after the position.
    glVertexAttribPointer(GLuint(uvAttr_), 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(GLuint(positionAttr_));
    glDisableVertexAttribArray(GLuint(uvAttr_));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR;
}

// Reads the current framebuffer, not the texture, so it gives what was drawn, at the viewport's
// size.
std::vector<uint8_t> Gles2FrameTexture::readBack(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<uint8_t> bottomUp(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL's rows run bottom to top.
    std::vector<uint8_t> out(bottomUp.size());
    const size_t stride = size_t(width) * 4;
    // Row y is taken from height - 1 - y: with 3 rows, output row 0 is GL's row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + size_t(y) * stride, bottomUp.data() + size_t(height - 1 - y) * stride, stride);
    return out;
}

}  // namespace stage
