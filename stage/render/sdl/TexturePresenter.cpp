#include "stage/render/sdl/TexturePresenter.h"

#include <SDL.h>

namespace stage {

TexturePresenter::~TexturePresenter() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool TexturePresenter::outputSize(int& w, int& h) const {
    w = h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    return w > 0 && h > 0;
}

bool TexturePresenter::show(const FramePixels& frame, const std::vector<PixelRect>& rects) {
    std::vector<PixelRect> todo = rects;
    if (!texture_ || texW_ != frame.width || texH_ != frame.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                     frame.height);
        if (!texture_) return false;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        texW_ = frame.width;
        texH_ = frame.height;
        todo.assign(1, PixelRect{0, 0, frame.width, frame.height});
    }
    for (const PixelRect& t : todo) {
        const SDL_Rect r{t.x0, t.y0, t.x1 - t.x0, t.y1 - t.y0};
        const uint8_t* px = frame.pixels + size_t(r.y) * size_t(frame.pitch) + size_t(r.x) * 4;
        if (SDL_UpdateTexture(texture_, &r, px, frame.pitch) != 0) return false;
    }
    // The whole texture each time: what the back buffer held before is undefined after a swap.
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) return false;
    SDL_RenderPresent(renderer_);
    return true;
}

std::vector<uint8_t> TexturePresenter::readShown() {
    std::vector<uint8_t> out;
    int w = 0, h = 0;
    if (!texture_ || !outputSize(w, h)) return out;
    out.resize(size_t(w) * h * 4);
    // Draws what was last presented into the back buffer (it is drawn whole again on the next
    // present) and reads it.
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0 ||
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4) != 0)
        out.clear();
    return out;
}

}  // namespace stage
