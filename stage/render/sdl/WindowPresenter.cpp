/*
 * Decides how a window gets its frames shown and builds the presenter for it. The choice starts
 * from a cached probe that makes a throwaway OpenGL context and reads its renderer string. From
 * there control falls through in one direction, from the ES 2 player to an SDL renderer's texture
 * to the window surface, and each failed step adds its reason to the text that ends up in the
 * presenter's description. The window stays the caller's; what is made for it belongs to the
 * returned object.
 */
#include "stage/render/sdl/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "stage/render/gles2/Gles2WindowPresenter.h"
#include "stage/render/sdl/SurfacePresenter.h"
#include "stage/render/sdl/TexturePresenter.h"

namespace stage {

namespace {

constexpr unsigned kGlVendor = 0x1F00;    // GL_VENDOR
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char above 0x7F can be.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Needs a current OpenGL context. The function is looked up at run time, and the text is copied
// because GL owns the returned pointer; a missing function or a null answer gives an empty string.
std::string glString(unsigned name) {
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get) return {};
    const unsigned char* s = get(name);
    return s ? reinterpret_cast<const char*>(s) : std::string();
}

#ifdef __linux__
// One existing node is enough. The error_code overload keeps exists() from throwing, so a path
// that cannot be examined counts as absent.
bool hasGpuDevice() {
    std::error_code ec;
    for (const char* path : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"})
        if (std::filesystem::exists(path, ec)) return true;
    return false;
}
#endif

}  // namespace

// Looks for the lower-case fragments anywhere in the lowered name, so "llvmpipe (LLVM 15, 256
// bits)" matches on its first word. New entries must be lower case. An empty name matches nothing
// and would pass for hardware, which is why askOpenGL tests for it first.
bool WindowPresenter::isSoftwareRenderer(const std::string& glRenderer) {
    const std::string r = lower(glRenderer);
    // Mesa's llvmpipe, softpipe, swrast and OpenSWR, Vulkan's lavapipe under zink, Apple's and
    // Microsoft's fallbacks.
    for (const char* soft :
         {"llvmpipe", "softpipe", "software", "swrast", "swr (", "lavapipe", "basic render driver", "gdi generic"})
        if (r.find(soft) != std::string::npos) return true;
    return false;
}

// Each failure leaves gpu false and puts the cause in reason, reading SDL_GetError() before
// another SDL call can replace it.
WindowPresenter::GpuCheck WindowPresenter::askOpenGL() {
    GpuCheck out;
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) {
        out.reason = std::string("no OpenGL: ") + SDL_GetError();
        return out;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(probe);
    if (!ctx) {
        out.reason = std::string("no OpenGL context: ") + SDL_GetError();
    } else {
        // Both strings are read while the new context is still current, since SDL_GL_CreateContext
        // made it so; after the delete there would be nothing to ask.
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

// The static's initialiser runs on the first call and later calls copy its result. A failed probe
// is kept as well, so a device that appears later goes unnoticed.
WindowPresenter::GpuCheck WindowPresenter::checkGpu() {
    static const GpuCheck answer = [] {
#ifdef __linux__
        if (!hasGpuDevice()) {
            GpuCheck out;
            out.reason = "no GPU device";
            return out;
        }
#endif
        return askOpenGL();
    }();
    return answer;
}

// GPU answers without probing; only AUTO can trigger the check, which may briefly create a hidden
// window.
bool WindowPresenter::needsOpenGLWindow(Kind kind) {
    return kind == Kind::GPU || (kind == Kind::AUTO && checkGpu().gpu);
}

// The blocks below must stay in this order: each one rewrites kind or falls out of its if to reach
// the next. A SURFACE request skips both and goes straight to the window surface.
std::unique_ptr<Presenter> WindowPresenter::create(SDL_Window* window, Kind kind) {
    if (!window) return nullptr;
    std::string why;
    // On a GPU the frames are presented in step with the display (vsync); a renderer asked for
    // by name (tests, benchmarks) presents at once.
    bool vsync = false;
    if (kind == Kind::AUTO) {
        GpuCheck gpu = checkGpu();
        kind = gpu.gpu ? Kind::GPU : Kind::SURFACE;
        why = gpu.gpu ? gpu.reason : "no GPU: " + gpu.reason;
        vsync = gpu.gpu;
    } else {
        why = "as asked";
    }
    // vsync plays no part here; it only affects the texture fallback. A GPU kind asked for by name
    // therefore falls back to a texture without vsync, while AUTO falls back with it.
    if (kind == Kind::GPU) {
        std::string error;
        if (auto gl = Gles2WindowPresenter::create(window, why, error)) return gl;
        // No ES 2 context on this window: the renderer's texture.
        why += "; no GPU player: " + error;
        kind = Kind::TEXTURE;
    }
    if (kind == Kind::TEXTURE) {
        SDL_Renderer* r =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        // The software renderer is the second try, so a TEXTURE request can still succeed without
        // acceleration.
        if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        int w = 0, h = 0;
        if (r && SDL_GetRendererOutputSize(r, &w, &h) == 0 && w > 0 && h > 0) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(r, &info);
            // Read back from the renderer rather than taken from the request, because a driver may
            // not grant vsync. The zeroed info keeps the name null, shown as "?", if the query
            // fails.
            const bool waits = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            return std::make_unique<TexturePresenter>(r,
                                                      std::string("renderer texture (") +
                                                          (info.name ? info.name : "?") + "; " + why +
                                                          (waits ? "; vsync" : "") + ")",
                                                      waits);
        }
        // A renderer without a usable output size must go before the surface is asked for: SDL
        // does not allow a window surface and a renderer on the same window.
        if (r) SDL_DestroyRenderer(r);
        why += "; no renderer: " + std::string(SDL_GetError());
    }
    // On X11 the window surface in the display's own memory (MIT-SHM), never one that SDL would
    // back with an OpenGL texture: without a GPU that costs more than it saves. (Drivers with no
    // surface of their own, such as Wayland's, can only give the texture one.)
    const char* driver = SDL_GetCurrentVideoDriver();
    // Has to be set before SDL_GetWindowSurface, which reads the hint when it creates the surface.
    if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only tests that a surface can be had; it belongs to the window and is not freed here.
    if (!SDL_GetWindowSurface(window)) return nullptr;
    return std::make_unique<SurfacePresenter>(window, "window surface (" + why + ")");
}

// A null presenter fails each cast and so also gives AUTO.
WindowPresenter::Kind WindowPresenter::kindOf(const Presenter* presenter) {
    if (dynamic_cast<const SurfacePresenter*>(presenter)) return Kind::SURFACE;
    if (dynamic_cast<const TexturePresenter*>(presenter)) return Kind::TEXTURE;
    if (dynamic_cast<const Gles2WindowPresenter*>(presenter)) return Kind::GPU;
    return Kind::AUTO;
}

std::unique_ptr<Renderer> createWindowRenderer(SDL_Window* window, WindowPresenter::Kind kind) {
    std::unique_ptr<Presenter> presenter = WindowPresenter::create(window, kind);
    if (!presenter) return nullptr;
    return Renderer::createForPresenter(std::move(presenter));
}

}  // namespace stage
