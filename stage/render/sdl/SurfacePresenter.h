#pragma once
// Shows frames through the window's own surface: the changed rectangles are copied into it and
// only they are sent to the display (SDL_UpdateWindowSurfaceRects; MIT-SHM on X11).
#include "stage/render/Presenter.h"

struct SDL_Surface;
struct SDL_Window;

namespace stage {

class SurfacePresenter final : public Presenter {
public:
    SurfacePresenter(SDL_Window* window, std::string description)
        : Presenter(std::move(description)), window_(window) {}

    bool outputSize(int& w, int& h) const override;
    std::vector<uint8_t> readShown() override;

protected:
    bool show(const FramePixels& frame, const std::vector<PixelRect>& rects) override;

private:
    SDL_Window* window_;
    SDL_Surface* lastSurface_ = nullptr;  // the window surface last written to
};

}  // namespace stage
