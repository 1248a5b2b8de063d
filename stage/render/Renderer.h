#pragma once
// What a host draws its frames with, the same way in every host: what nodes put into the
// Canvas is recorded as a DrawList (FrameRecorder); the renderer keeps the last frame's
// pixels and list, compares the two lists and has only the rectangles where they can differ drawn
// again (CpuPlayer) and handed to the presenter, if there is one (a window; none headless).
// The first frame, and any after the size or the clear colour changed, is "everything changed".
// A frame in which nothing changed draws nothing, and its pixels are always those of drawing the
// frame from scratch. A presenter that plays draw lists itself (a GPU: Presenter::playsLists) is
// handed every frame's whole list instead, and the pixels read back are those it shows. Also the
// notice that a texture is gone, so that the copies kept of it go.
//
// Hosts make one through the factory functions; a window's presenter comes from a backend folder
// (sdl/WindowPresenter.h: createWindowRenderer).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stage/base/Types.h"
#include "stage/render/Canvas.h"

namespace stage {

struct RendererList;

class Presenter;

class Renderer : public Canvas {
public:
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A renderer whose frames stay in memory (no window). Null for an empty size or one larger
    // than 16384 pixels a side, or when the memory cannot be had.
    static std::unique_ptr<Renderer> createHeadless(const Size& windowPixels);
    // A renderer that shows its frames through the presenter, at the presenter's output size.
    static std::unique_ptr<Renderer> createForPresenter(std::unique_ptr<Presenter> presenter);

    // beginFrame, root->visit(*this, identity, 1), endFrame. A null root (no scene) draws the
    // clear colour.
    virtual void render(Drawable* root) = 0;
    // The same frame steps around an arbitrary drawing function (tests, tools). The drawing
    // happens in endFrame: what was drawn with must live until then.
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;  // draws what changed and presents it
    // The next frame is drawn whole, from scratch, as the first one is (tests compare with it).
    virtual void redrawAll() = 0;

    virtual void setClearColor(const Color4B& color) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isHeadless() const = 0;

    // The current frame as RGBA, rows top to bottom.
    virtual std::vector<uint8_t> readPixels() const = 0;
    virtual Color4B pixelAt(int x, int y) const = 0;  // view coordinates: origin top left
    virtual bool saveScreenshot(const std::string& pngPath) const = 0;
    // What the presenter shows, RGBA rows top to bottom (empty headless).
    virtual std::vector<uint8_t> readShownPixels() const = 0;

    // The screen showed something else for a while: show the current frame again, whole.
    virtual void windowExposed() = 0;

    // What the last frame drew.
    struct FrameStats {
        size_t commands = 0;     // recorded
        size_t rects = 0;        // rectangles drawn again (and shown)
        uint64_t pixels = 0;     // in those rectangles
        bool textMoved = false;  // drawn by moving text over a plain colour, not area by area
    };
    virtual const FrameStats& lastFrameStats() const = 0;
    // How frames are shown (null headless).
    virtual Presenter* presenter() const = 0;
    // Bytes held in copies of pictures and glyphs made for drawing.
    virtual size_t cachedBytes() const = 0;

    // The texture with this id is gone (its pixels with it): every copy of it the renderer keeps
    // goes now. Texture2D tells every live renderer through notifyTextureReleased.
    virtual void textureReleased(unsigned textureId) = 0;
    // Tells every renderer of the running engine (main thread, as all drawing).
    static void notifyTextureReleased(unsigned textureId);

protected:
    Renderer();

private:
    friend struct RendererList;
    // The running engine's list of live renderers, which this one is on (null once that engine
    // has gone, or when none ran when it was made).
    RendererList* list_ = nullptr;
};

}  // namespace stage
