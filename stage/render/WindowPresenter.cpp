/*
 * Shows a software-drawn frame in an SDL window, either through a streaming texture and an SDL
 * renderer or by copying into the window's own surface. create settles on one of the two, probing
 * OpenGL when left to choose. present then clips the changed rectangles to the frame and hands
 * them to the path chosen. Each path widens them to the whole frame when its target is new, and a
 * failed present makes the next one whole through full_.
 */
#include "stage/render/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace stage {

namespace {

constexpr unsigned kGlVendor = 0x1F00;    // GL_VENDOR
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for a negative char.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Needs a current OpenGL context. The function is looked up at run time, so nothing here links
// against OpenGL, and the text is copied because the caller deletes the context before using it.
std::string glString(unsigned name) {
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get) return {};
    const unsigned char* s = get(name);
    return s ? reinterpret_cast<const char*>(s) : std::string();
}

#ifdef __linux__
bool hasGpuDevice() {
    // With the error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    for (const char* path : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"})
        if (std::filesystem::exists(path, ec)) return true;
    return false;
}
#endif

// Copies rows when both surfaces store a pixel the same way (the alpha byte aside, which a window
// does not show); otherwise SDL converts.
void copyRect(SDL_Surface* from, SDL_Surface* to, const SDL_Rect& r) {
    // Masks are compared rather than format names, so ARGB8888 and its variant without alpha count
    // as the same layout.
    const bool sameLayout = from->format->BytesPerPixel == 4 && to->format->BytesPerPixel == 4 &&
                            from->format->Rmask == to->format->Rmask && from->format->Gmask == to->format->Gmask &&
                            from->format->Bmask == to->format->Bmask;
    if (!sameLayout) {
        // SDL writes the clipped rectangle back into its destination argument, hence the copy.
        // Blending is turned off so that the frame's alpha does not mix in the window's old
        // pixels.
        SDL_Rect dst = r;
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(from, &r, to, &dst);
        return;
    }
    const bool lock = SDL_MUSTLOCK(to);
    if (lock && SDL_LockSurface(to) != 0) return;
    // Nothing is clipped here: the caller must pass a rectangle that lies within both surfaces.
    for (int y = r.y; y < r.y + r.h; ++y) {
        const auto* s = static_cast<const uint8_t*>(from->pixels) + size_t(y) * from->pitch + size_t(r.x) * 4;
        auto* d = static_cast<uint8_t*>(to->pixels) + size_t(y) * to->pitch + size_t(r.x) * 4;
        std::memcpy(d, s, size_t(r.w) * 4);
    }
    if (lock) SDL_UnlockSurface(to);
}

}  // namespace

bool WindowPresenter::isSoftwareRenderer(const std::string& glRenderer) {
    // The name is lowered first, so the entries below have to be lower case: "GDI Generic" is
    // found as "gdi generic".
    const std::string r = lower(glRenderer);
    // Mesa's llvmpipe, softpipe, swrast and OpenSWR, Vulkan's lavapipe under zink, Apple's and
    // Microsoft's fallbacks.
    for (const char* soft :
         {"llvmpipe", "softpipe", "software", "swrast", "swr (", "lavapipe", "basic render driver", "gdi generic"})
        if (r.find(soft) != std::string::npos) return true;
    return false;
}

WindowPresenter::GpuCheck WindowPresenter::askOpenGL() {
    GpuCheck out;
    // A context needs a window, so a hidden one of a single pixel serves for the question and is
    // destroyed on the way out.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) {
        out.reason = std::string("no OpenGL: ") + SDL_GetError();
        return out;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(probe);
    if (!ctx) {
        out.reason = std::string("no OpenGL context: ") + SDL_GetError();
    } else {
        // Both names are read while the context, made current by its creation, still exists.
        out.glRenderer = glString(kGlRenderer);
        std::string vendor = glString(kGlVendor);
        SDL_GL_DeleteContext(ctx);
        if (out.glRenderer.empty()) {
            out.reason = "OpenGL names no renderer";
        } else if (isSoftwareRenderer(out.glRenderer)) {
            out.reason = "software OpenGL: " + out.glRenderer;
        } else {
            out.gpu = true;
            out.reason = "OpenGL on " + out.glRenderer + (vendor.empty() ? "" : " (" + vendor + ")");
        }
    }
    SDL_DestroyWindow(probe);
    return out;
}

WindowPresenter::GpuCheck WindowPresenter::checkGpu() {
#ifdef __linux__
    // Without a device node the answer is no, and the probe window is never opened.
    if (!hasGpuDevice()) {
        GpuCheck out;
        out.reason = "no GPU device";
        return out;
    }
#endif
    return askOpenGL();
}

// Null for a null window or when not even a window surface can be had. A texture that was asked
// for explicitly may still end as a surface, so kind_ tells what was really chosen. The window
// stays the caller's and must outlive the presenter.
std::unique_ptr<WindowPresenter> WindowPresenter::create(SDL_Window* window, Kind kind) {
    if (!window) return nullptr;
    std::unique_ptr<WindowPresenter> p(new WindowPresenter());
    p->window_ = window;
    std::string why;
    if (kind == Kind::AUTO) {
        GpuCheck gpu = checkGpu();
        kind = gpu.gpu ? Kind::TEXTURE : Kind::SURFACE;
        // The reason ends up in the description: without a device node it reads "window surface
        // (no GPU: no GPU device)".
        why = gpu.gpu ? gpu.reason : "no GPU: " + gpu.reason;
    } else {
        why = "as asked";
    }
    if (kind == Kind::TEXTURE) {
        SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        // SDL's software renderer is the second try; a renderer that reports no output size counts
        // as none.
        if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        int w = 0, h = 0;
        if (r && SDL_GetRendererOutputSize(r, &w, &h) == 0 && w > 0 && h > 0) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(r, &info);
            p->renderer_ = r;
            p->kind_ = Kind::TEXTURE;
            p->description_ = std::string("renderer texture (") + (info.name ? info.name : "?") + "; " + why + ")";
            return p;
        }
        // The renderer has to go before the surface is asked for: SDL does not allow both on one
        // window.
        if (r) SDL_DestroyRenderer(r);
        why += "; no renderer: " + std::string(SDL_GetError());
    }
    // On X11 the window surface in the display's own memory (MIT-SHM), never one that SDL would
    // back with an OpenGL texture: without a GPU that costs more than it saves. (Drivers with no
    // surface of their own, such as Wayland's, can only give the texture one.)
    const char* driver = SDL_GetCurrentVideoDriver();
    // Set before the window surface is first requested, because SDL consults the hint when it
    // creates that surface.
    if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window)) return nullptr;
    p->kind_ = Kind::SURFACE;
    p->description_ = "window surface (" + why + ")";
    return p;
}

WindowPresenter::~WindowPresenter() {
    // Texture first: destroying the renderer frees its textures as well, which would leave this
    // pointer dangling.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool WindowPresenter::outputSize(int& w, int& h) const {
    w = h = 0;
    if (renderer_) {
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    } else {
        // Pixels, not window units; the two differ on high-density displays.
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    }
    return w > 0 && h > 0;
}

bool WindowPresenter::present(SDL_Surface* frame, const std::vector<PixelRect>& rects) {
    if (!frame) return false;
    const PixelRect all{0, 0, frame->w, frame->h};
    std::vector<PixelRect> clipped;
    // After a failure the caller's rectangles are not enough, since the earlier changes never
    // reached the window.
    if (full_) {
        clipped.push_back(all);
    } else {
        for (const PixelRect& r : rects) {
            // In a frame 640 wide, a rectangle from x 600 to 700 is cut to 600 to 640; one wholly
            // outside disappears.
            PixelRect c = r.intersection(all);
            if (!c.empty()) clipped.push_back(c);
        }
    }
    // Nothing changed is a success, but it does not count as a present.
    if (clipped.empty()) return true;
    bool ok = kind_ == Kind::TEXTURE ? presentTexture(frame, clipped) : presentSurface(frame, clipped);
    // What did not get through is sent whole with the next frame.
    full_ = !ok;
    if (ok) {
        ++presents_;
        // Counts the rectangles passed on, not the whole frame that a new surface or texture makes
        // the path send.
        for (const PixelRect& r : clipped) pixels_ += uint64_t(r.area());
    }
    return ok;
}

bool WindowPresenter::presentSurface(SDL_Surface* frame, const std::vector<PixelRect>& rects) {
    // Asked for on every present, because SDL replaces the surface when the window changes size
    // and the old pointer is then invalid.
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) return false;
    std::vector<PixelRect> todo = rects;
    if (ws != lastSurface_) {
        // A new surface (first present, or the window changed size): nothing of it is shown yet.
        lastSurface_ = ws;
        todo.assign(1, PixelRect{0, 0, frame->w, frame->h});
    }
    // The frame is not scaled on this path: with a surface of 800 x 600 and a frame of 1024 x 768,
    // only the top left 800 x 600 is copied.
    const PixelRect bounds{0, 0, std::min(ws->w, frame->w), std::min(ws->h, frame->h)};
    std::vector<SDL_Rect> sent;
    sent.reserve(todo.size());
    for (const PixelRect& t : todo) {
        PixelRect c = t.intersection(bounds);
        if (c.empty()) continue;
        SDL_Rect r{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
        copyRect(frame, ws, r);
        sent.push_back(r);
    }
    if (sent.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, sent.data(), int(sent.size())) == 0;
}

bool WindowPresenter::presentTexture(SDL_Surface* frame, const std::vector<PixelRect>& rects) {
    std::vector<PixelRect> todo = rects;
    // The texture always has the frame's size. A new one starts with undefined contents, so it is
    // filled from the whole frame whatever was asked for.
    if (!texture_ || texW_ != frame->w || texH_ != frame->h) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame->w, frame->h);
        if (!texture_) return false;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        // Recorded only once the texture exists; after a failed creation texture_ is null and the
        // next present tries again.
        texW_ = frame->w;
        texH_ = frame->h;
        todo.assign(1, PixelRect{0, 0, frame->w, frame->h});
    }
    for (const PixelRect& t : todo) {
        SDL_Rect r{t.x0, t.y0, t.x1 - t.x0, t.y1 - t.y0};
        // The first pixel of the rectangle, at 4 bytes per pixel: for x 10, y 2 and a pitch of
        // 2560 that is byte 2 * 2560 + 40 = 5160. The frame must therefore be ARGB8888, like the
        // texture.
        const auto* px = static_cast<const uint8_t*>(frame->pixels) + size_t(r.y) * frame->pitch + size_t(r.x) * 4;
        if (SDL_UpdateTexture(texture_, &r, px, frame->pitch) != 0) return false;
    }
    // The whole texture each time: what the back buffer held before is undefined after a swap.
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) return false;
    SDL_RenderPresent(renderer_);
    return true;
}

// Returns RGBA rows without padding, or nothing on failure. The size is the renderer's output size
// on the texture path and the surface's own on the other, which need not be the frame's.
std::vector<uint8_t> WindowPresenter::readShown() {
    std::vector<uint8_t> out;
    if (kind_ == Kind::TEXTURE) {
        int w = 0, h = 0;
        if (!texture_ || !outputSize(w, h)) return out;
        out.resize(size_t(w) * h * 4);
        // Draws what was last presented into the back buffer (it is drawn whole again on the
        // next present) and reads it.
        if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0 ||
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4) != 0)
            out.clear();
        return out;
    }
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(ws, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return out;
    out.resize(size_t(rgba->w) * rgba->h * 4);
    // Row by row, since the converted surface may pad its rows while the result does not.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.data() + size_t(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch, size_t(rgba->w) * 4);
    // A window shows no transparency: whatever the surface keeps in its alpha byte.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace stage
