/*
 * Converts the changed parts of each frame to RGBA bytes and has gl_ put them on the surface.
 * rgba_ carries the picture between calls: show() overwrites only the changed pixels, and redraw()
 * sends the same bytes without a new frame. Neither draws until attach() has succeeded.
 */
#include "stage/render/gles2/Gles2FramePresenter.h"

#include <GLES2/gl2.h>

#include <string>

namespace stage {

Gles2FramePresenter::Gles2FramePresenter(int width, int height)
    : Gles2SurfacePresenter("OpenGL ES 2 surface (one texture, changed areas uploaded)"),
      width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      viewWidth_(width_),
      viewHeight_(height_),
      rgba_(size_t(width_) * size_t(height_) * 4) {}

bool Gles2FramePresenter::attach() {
    // Old ids are dropped first: create() begins with destroy(), which would otherwise delete
    // objects of the same numbers in the new context.
    gl_.contextLost();
    const bool ok = gl_.create();
    // Whatever the new context shows, the renderer's next frame goes whole.
    invalidate();
    return ok;
}

void Gles2FramePresenter::detach() {
    gl_.contextLost();
    invalidate();
}

void Gles2FramePresenter::release() {
    gl_.destroy();
    invalidate();
}

void Gles2FramePresenter::setViewport(int width, int height) {
    if (width <= 0 || height <= 0) return;
    viewWidth_ = width;
    viewHeight_ = height;
}

bool Gles2FramePresenter::outputSize(int& w, int& h) const {
    w = width_;
    h = height_;
    return width_ > 0 && height_ > 0;
}

bool Gles2FramePresenter::draw(const std::vector<Gles2FrameTexture::Rect>& rects) {
    glViewport(0, 0, viewWidth_, viewHeight_);
    drawn_ = gl_.present(rgba_.data(), width_, height_, rects);
    return drawn_;
}

bool Gles2FramePresenter::show(const FramePixels& frame, const std::vector<PixelRect>& rects) {
    // rgba_ and its stride fit one frame size, so another size is refused before anything is
    // written. The rectangles are not clipped here and must lie inside the frame.
    if (!gl_.ready() || frame.width != width_ || frame.height != height_) return false;
    std::vector<Gles2FrameTexture::Rect> changed;
    changed.reserve(rects.size());
    const size_t stride = size_t(width_) * 4;
    for (const PixelRect& r : rects) {
        // 0xAARRGGBB words to R, G, B, A bytes.
        for (int y = r.y0; y < r.y1; ++y) {
            const uint32_t* src = frame.row(y);
            uint8_t* dst = rgba_.data() + size_t(y) * stride + size_t(r.x0) * 4;
            for (int x = r.x0; x < r.x1; ++x, dst += 4) {
                const uint32_t p = src[x];
                // Shifts give the same bytes on any byte order: 0xFF102030 becomes 10, 20, 30, FF.
                dst[0] = uint8_t(p >> 16);
                dst[1] = uint8_t(p >> 8);
                dst[2] = uint8_t(p);
                dst[3] = uint8_t(p >> 24);
            }
        }
        changed.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
    }
    // Set before drawing, so redraw() can still show this frame if the draw fails.
    haveFrame_ = true;
    return draw(changed);
}

bool Gles2FramePresenter::redraw() {
    if (!gl_.ready() || !haveFrame_) return false;
    // A texture new to this context is uploaded whole; otherwise nothing is.
    return draw({});
}

std::vector<uint8_t> Gles2FramePresenter::readShown() {
    if (!gl_.ready()) return {};
    return gl_.readBack(viewWidth_, viewHeight_);
}

}  // namespace stage
