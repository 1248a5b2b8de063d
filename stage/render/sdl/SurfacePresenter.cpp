#include "stage/render/sdl/SurfacePresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace stage {

namespace {

// Whether the surface stores a pixel as the frame does (the alpha byte aside, which a window does
// not show).
bool sameLayout(const SDL_Surface* s) {
    return s->format->BytesPerPixel == 4 && s->format->Rmask == 0x00FF0000u && s->format->Gmask == 0x0000FF00u &&
           s->format->Bmask == 0x000000FFu;
}

// Copies rows when the window surface stores a pixel as the frame does; otherwise SDL converts.
void copyRect(const FramePixels& from, SDL_Surface* to, const SDL_Rect& r) {
    if (!sameLayout(to)) {
        SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(from.pixels), from.width,
                                                               from.height, 32, from.pitch, SDL_PIXELFORMAT_ARGB8888);
        if (!view) return;
        SDL_Rect src = r, dst = r;
        SDL_SetSurfaceBlendMode(view, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(view, &src, to, &dst);
        SDL_FreeSurface(view);
        return;
    }
    const bool lock = SDL_MUSTLOCK(to);
    if (lock && SDL_LockSurface(to) != 0) return;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint8_t* s = from.pixels + size_t(y) * size_t(from.pitch) + size_t(r.x) * 4;
        auto* d = static_cast<uint8_t*>(to->pixels) + size_t(y) * size_t(to->pitch) + size_t(r.x) * 4;
        std::memcpy(d, s, size_t(r.w) * 4);
    }
    if (lock) SDL_UnlockSurface(to);
}

}  // namespace

SurfacePresenter::SurfacePresenter(SDL_Window* window, std::string description)
    : Presenter(std::move(description)), window_(window), windowId_(SDL_GetWindowID(window)) {
    SDL_AddEventWatch(&SurfacePresenter::watch, this);
}

SurfacePresenter::~SurfacePresenter() { SDL_DelEventWatch(&SurfacePresenter::watch, this); }

int SurfacePresenter::watch(void* self, SDL_Event* event) {
    auto* p = static_cast<SurfacePresenter*>(self);
    // Called as SDL posts the event, right where it lets the surface go (on the thread pumping
    // the window's events, the one that draws).
    if (event->type == SDL_WINDOWEVENT && event->window.windowID == p->windowId_ &&
        (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event->window.event == SDL_WINDOWEVENT_RESIZED))
        ++p->generation_;
    return 0;
}

FrameMemory SurfacePresenter::frameMemory() {
    int w = 0, h = 0;
    if (!outputSize(w, h)) return {};
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws || ws->w != w || ws->h != h || !sameLayout(ws) || SDL_MUSTLOCK(ws) || !ws->pixels) {
        handed_ = FrameMemory{};
        return {};
    }
    handed_ = FrameMemory{static_cast<uint32_t*>(ws->pixels), ws->w, ws->h, ws->pitch, generation_};
    return handed_;
}

bool SurfacePresenter::outputSize(int& w, int& h) const {
    w = h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return w > 0 && h > 0;
}

bool SurfacePresenter::show(const FramePixels& frame, const std::vector<PixelRect>& rects) {
    const bool inPlace = handed_.pixels && frame.pixels == reinterpret_cast<const uint8_t*>(handed_.pixels);
    // A frame drawn in a surface that SDL is about to drop: nothing to show (the renderer draws
    // the next one whole into the new surface).
    if (inPlace && handedOutStale()) return false;
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws || (inPlace && ws->pixels != handed_.pixels)) return false;
    std::vector<PixelRect> todo = rects;
    if (ws != lastSurface_) {
        // A new surface (first present, or the window changed size): nothing of it is shown yet.
        lastSurface_ = ws;
        todo.assign(1, PixelRect{0, 0, frame.width, frame.height});
    }
    const PixelRect bounds{0, 0, std::min(ws->w, frame.width), std::min(ws->h, frame.height)};
    std::vector<SDL_Rect> sent;
    sent.reserve(todo.size());
    for (const PixelRect& t : todo) {
        const PixelRect c = t.intersection(bounds);
        if (c.empty()) continue;
        const SDL_Rect r{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
        if (!inPlace) copyRect(frame, ws, r);
        sent.push_back(r);
    }
    if (sent.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, sent.data(), int(sent.size())) == 0;
}

std::vector<uint8_t> SurfacePresenter::readShown() {
    std::vector<uint8_t> out;
    // Asking for the new surface would drop the old one under the renderer's frame.
    if (handedOutStale()) return out;
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(ws, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return out;
    out.resize(size_t(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.data() + size_t(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch, size_t(rgba->w) * 4);
    // A window shows no transparency: whatever the surface keeps in its alpha byte.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace stage
