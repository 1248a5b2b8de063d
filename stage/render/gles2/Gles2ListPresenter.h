#pragma once
// The renderer's presenter on an OpenGL ES 2 surface that draws each frame on the GPU: the
// renderer hands over every frame's draw list (Presenter::playsLists) and Gles2Player plays it
// whole over the viewport. Nothing is drawn in memory and no frame is uploaded: pictures and
// glyphs go to GL once, then each frame hands over the vertices that moved.
//
// The last list is kept (taken from the renderer, which gets the one before back to record into),
// so that redraw() shows the same picture again, after a swap without a new frame or in a new
// context. A context lost and made again (attach()) starts with no GL objects: the player uploads
// the pictures again from their textures' pixels and fills its glyph atlas again from the glyph
// cache as the list is played.
//
// GL thread only (the thread whose context is current); GL is touched in attach(), release(),
// showList(), redraw() and readShown().
#include <unordered_set>

#include "stage/render/gles2/Gles2Player.h"
#include "stage/render/gles2/Gles2SurfacePresenter.h"

namespace stage {

class Gles2ListPresenter : public Gles2SurfacePresenter {
public:
    // Frames of width x height pixels (both positive).
    Gles2ListPresenter(int width, int height);
    ~Gles2ListPresenter() override = default;  // GL objects are the context's: detach() first

    bool attach() override;
    void detach() override;
    void release() override;
    bool attached() const override { return player_.ready(); }
    const std::string& error() const override { return player_.error(); }
    void setViewport(int width, int height) override;
    // Frames of another size from now on (a window resized), shown pixel for pixel.
    void setFrameSize(int width, int height);
    bool redraw() override;
    GlTraffic lastTraffic() const override {
        return GlTraffic{player_.lastStats().bytes, player_.lastStats().drawCalls};
    }

    bool playsLists() const override { return true; }
    bool replayLast() override { return redraw(); }
    bool outputSize(int& w, int& h) const override;
    // The surface's pixels: RGBA rows top to bottom (empty when not attached).
    std::vector<uint8_t> readShown() override;
    void textureReleased(unsigned textureId) override;

    const Gles2Player& player() const { return player_; }

protected:
    bool show(const FramePixels& frame, const std::vector<PixelRect>& rects) override;
    bool showList(DrawList& list, const Color4B& clear) override;

private:
    bool play();

    Gles2Player player_;
    int width_ = 0, height_ = 0;
    int viewWidth_ = 0, viewHeight_ = 0;
    DrawList last_;  // the last frame's list and clear colour
    Color4B lastClear_;
    bool haveFrame_ = false;
    // Textures released since the last frame: their pictures are left out of a redraw.
    std::unordered_set<unsigned> released_;
};

}  // namespace stage
