#pragma once
// The renderer's presenter on an OpenGL ES 2 surface (a phone's GL surface view): the frames of
// the one draw path, shown through Gles2FrameTexture. Each present converts the changed rectangles of
// the frame from ARGB words into an RGBA copy of the whole frame kept here, uploads only those
// rectangles into the frame's texture and draws one quad over the viewport.
//
// The RGBA copy outlives the GL context: after a context loss (a phone's surface went away),
// attach() in the new context makes the GL objects again and redraw() shows the same picture,
// uploaded whole, without the renderer drawing anything.
//
// GL thread only (the thread whose context is current); the presenter touches GL only in
// attach(), detach(), show(), redraw() and readShown().
#include <cstdint>
#include <vector>

#include "stage/render/gles2/Gles2FrameTexture.h"
#include "stage/render/gles2/Gles2SurfacePresenter.h"

namespace stage {

class Gles2FramePresenter : public Gles2SurfacePresenter {
public:
    // Frames of width x height pixels (both positive).
    Gles2FramePresenter(int width, int height);
    ~Gles2FramePresenter() override = default;  // GL objects are the context's: detach() first

    // Makes the GL objects in the current context, forgetting any of an earlier context (which is
    // gone with its objects). False when the context refuses them (error()).
    bool attach() override;
    // The context went away: its objects are forgotten, not deleted.
    void detach() override;
    // Deletes the GL objects while their context is still current.
    void release() override;
    bool attached() const override { return gl_.ready(); }
    const std::string& error() const override { return gl_.error(); }

    // The surface's size in pixels: the quad covers it (pixel for pixel when it is the frame's).
    void setViewport(int width, int height) override;
    // Shows the last frame again, whole (after a new context, or a swap without a new frame,
    // whose back buffer is undefined). False when not attached or nothing was shown yet.
    bool redraw() override;

    bool outputSize(int& w, int& h) const override;
    // The surface's pixels: RGBA rows top to bottom (empty when not attached).
    std::vector<uint8_t> readShown() override;
    // Pixels uploaded to the texture by the last show() or redraw().
    size_t uploadedPixels() const { return gl_.uploadedPixels(); }
    // The pixels uploaded (4 bytes each) and the one quad drawn.
    GlTraffic lastTraffic() const override { return GlTraffic{uint64_t(gl_.uploadedPixels()) * 4, drawn_ ? 1u : 0u}; }

protected:
    bool show(const FramePixels& frame, const std::vector<PixelRect>& rects) override;

private:
    bool draw(const std::vector<Gles2FrameTexture::Rect>& rects);

    Gles2FrameTexture gl_;
    int width_ = 0, height_ = 0;
    int viewWidth_ = 0, viewHeight_ = 0;
    std::vector<uint8_t> rgba_;  // the last frame, RGBA rows top to bottom
    bool haveFrame_ = false;
    bool drawn_ = false;  // the last present or redraw drew its quad
};

}  // namespace stage
