#pragma once
// Shows frames through an SDL renderer (accelerated where it can be): the frame is kept in a
// streaming texture of the output size, only the changed rectangles are uploaded into it, and the
// texture is drawn whole and presented (what the back buffer held is undefined after a swap).
#include "stage/render/Presenter.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace stage {

class TexturePresenter final : public Presenter {
public:
    // Takes the renderer over; vsync: its presents wait for the display's refresh.
    TexturePresenter(SDL_Renderer* renderer, std::string description, bool vsync = false)
        : Presenter(std::move(description)), renderer_(renderer), vsync_(vsync) {}
    ~TexturePresenter() override;

    bool outputSize(int& w, int& h) const override;
    std::vector<uint8_t> readShown() override;
    bool waitsForRefresh() const override { return vsync_; }

protected:
    bool show(const FramePixels& frame, const std::vector<PixelRect>& rects) override;

private:
    SDL_Renderer* renderer_;
    bool vsync_ = false;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
};

}  // namespace stage
