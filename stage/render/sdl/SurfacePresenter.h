#pragma once
// Shows frames through the window's own surface: the changed rectangles are sent to the display
// (SDL_UpdateWindowSurfaceRects; MIT-SHM on X11). Where the surface stores pixels as frames are
// drawn (ARGB words, whatever its alpha byte), it is handed to the renderer as the frame's memory
// (frameMemory) and nothing is copied; otherwise the changed rectangles are copied (converted by
// SDL) into it first.
//
// The surface goes when the window changes size (SDL makes another on the next
// SDL_GetWindowSurface): a size change of the window, seen as SDL posts it, makes what was handed
// out stale, and it is neither shown nor read again; the next frameMemory() hands out the new one.
#include "stage/render/Presenter.h"

union SDL_Event;
struct SDL_Surface;
struct SDL_Window;

namespace stage {

class SurfacePresenter final : public Presenter {
public:
    SurfacePresenter(SDL_Window* window, std::string description);
    ~SurfacePresenter() override;

    bool outputSize(int& w, int& h) const override;
    std::vector<uint8_t> readShown() override;
    FrameMemory frameMemory() override;

protected:
    bool show(const FramePixels& frame, const std::vector<PixelRect>& rects) override;

private:
    static int watch(void* self, SDL_Event* event);
    // Whether the surface was handed out and the window changed size since: it is SDL's to drop.
    bool handedOutStale() const { return handed_.pixels && handed_.generation != generation_; }

    SDL_Window* window_;
    unsigned windowId_ = 0;
    SDL_Surface* lastSurface_ = nullptr;  // the window surface last written to
    uint64_t generation_ = 1;             // one more at every size change of the window
    FrameMemory handed_;                  // the memory last handed out by frameMemory()
};

}  // namespace stage
