#pragma once
// What a host draws its frames with: the frame's lifecycle (begin, end, present, read back) over
// the RenderQueue that nodes draw into, and the notice that a texture is gone, so that copies
// kept of it go with it. Hosts make one through the factory functions and never name the
// backend (today the SDL software renderer, SDLRenderer).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stage/base/Types.h"
#include "stage/render/RenderQueue.h"
#include "stage/render/WindowPresenter.h"

struct SDL_Window;

namespace stage {

class Renderer : public RenderQueue {
public:
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A renderer that draws into a picture of this size (no window).
    static std::unique_ptr<Renderer> createHeadless(const Size& windowPixels);
    // A renderer that shows its frames in the window; the presenter from what the machine has,
    // unless a kind is asked for (tests, benchmarks). Null when the window cannot be drawn to.
    static std::unique_ptr<Renderer> createForWindow(SDL_Window* window,
                                                     WindowPresenter::Kind kind = WindowPresenter::Kind::AUTO);

    // clear, root->visit(*this, identity, 1), present. A null root (no scene) draws the clear colour.
    virtual void render(Drawable* root) = 0;
    // The same frame steps around an arbitrary drawing function (tests, tools).
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;  // ends the frame and presents it

    virtual void setClearColor(const Color4B& color) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isHeadless() const = 0;

    // The current frame as RGBA, rows top to bottom.
    virtual std::vector<uint8_t> readPixels() const = 0;
    virtual Color4B pixelAt(int x, int y) const = 0;  // view coordinates: origin top left
    virtual bool saveScreenshot(const std::string& pngPath) const = 0;
    // Window: what the window shows, RGBA rows top to bottom (read back from the presenter).
    virtual std::vector<uint8_t> readShownPixels() const = 0;

    // Window: the window showed something else for a while: show the current frame again.
    virtual void windowExposed() = 0;

    // What the last frame drew (window; headless frames draw everything).
    struct FrameStats {
        size_t commands = 0;  // recorded
        size_t rects = 0;     // rectangles drawn again and shown
        uint64_t pixels = 0;  // in those rectangles
    };
    virtual const FrameStats& lastFrameStats() const = 0;
    // How frames reach the window (null headless).
    virtual WindowPresenter* presenter() const = 0;

    // The texture with this id is gone (its pixels with it): every copy of it the renderer keeps
    // goes now. Texture2D tells every live renderer through notifyTextureReleased.
    virtual void textureReleased(unsigned textureId) = 0;
    // Tells every renderer that exists (main thread, as all drawing).
    static void notifyTextureReleased(unsigned textureId);

protected:
    Renderer();

private:
    // The live renderers, linked through themselves.
    Renderer* prevLive_ = nullptr;
    Renderer* nextLive_ = nullptr;
};

}  // namespace stage
