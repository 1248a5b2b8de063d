#pragma once
// The texture of the frames drawn in memory on an OpenGL ES 2 surface (a phone's GL surface view,
// for Gles2FramePresenter). A frame is a picture of RGBA pixels, 8 bits a channel, rows top to
// bottom, W x H; it is kept in one texture of the frame's size, only the rectangles that changed
// since the last frame are uploaded, and the texture is drawn as one quad over the whole current
// viewport (pixel for pixel when the viewport is the frame's size).
//
// Usage, on the thread whose GL context is current:
//   create() once the context exists; present() each frame; readBack() for tests and pictures;
//   contextLost() when the context went away with everything in it (a phone's paused surface),
//   then create() again in the new context: the next present() uploads the whole frame.
//   destroy() deletes the GL objects while their context is still current.
#include <cstdint>
#include <string>
#include <vector>

namespace stage {

class Gles2FrameTexture {
public:
    struct Rect {  // frame pixels, origin top left
        int x = 0, y = 0, w = 0, h = 0;
    };

    Gles2FrameTexture() = default;
    ~Gles2FrameTexture() = default;  // GL objects are the context's: destroy() or contextLost() first
    Gles2FrameTexture(const Gles2FrameTexture&) = delete;
    Gles2FrameTexture& operator=(const Gles2FrameTexture&) = delete;

    // Makes the shader program and the quad in the current context; false (with error()) when
    // the context refuses them.
    bool create();
    // Deletes the GL objects (their context current).
    void destroy();
    // The context is gone and its objects with it: they are forgotten, not deleted.
    void contextLost();
    bool ready() const { return program_ != 0; }

    // Draws a frame. `changed` lists what differs from the frame presented last (clipped to the
    // frame); everything is uploaded when the texture is new, the size changed or after a context
    // loss. False when not ready, the frame is empty or larger than the context's textures.
    bool present(const uint8_t* rgba, int width, int height, const std::vector<Rect>& changed);

    // The current framebuffer's pixels (0, 0, width, height), as RGBA rows top to bottom.
    static std::vector<uint8_t> readBack(int width, int height);

    const std::string& error() const { return error_; }
    // Pixels uploaded by the last present() (a measure of the changed-area path).
    size_t uploadedPixels() const { return uploaded_; }

private:
    void upload(const uint8_t* rgba, int width, const Rect& r);

    unsigned program_ = 0, texture_ = 0, quad_ = 0;
    int positionAttr_ = -1, uvAttr_ = -1, samplerUniform_ = -1;
    int texWidth_ = 0, texHeight_ = 0;  // 0: no picture in the texture yet
    std::vector<uint8_t> rows_;         // one rectangle's rows, packed for upload
    size_t uploaded_ = 0;
    std::string error_;
};

}  // namespace stage
