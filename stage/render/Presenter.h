#pragma once
// Where a renderer's frames are shown. The renderer draws each frame in memory (CpuPlayer)
// and keeps it from frame to frame; a presenter gets the whole frame and the rectangles that
// changed since the last one, and makes the screen show them.
//
// Writing one: derive from Presenter and implement
// - outputSize: the pixels the screen shows (the renderer draws its frames at this size and
//   draws everything again when it changes);
// - show: make the screen show `rects` of `frame` (never empty, inside the frame, clipped here).
//   Whatever the presenter keeps between calls (a window surface, a texture on the GPU) holds the
//   rest: only these rectangles changed. Return false when showing failed: the next frame is then
//   handed over whole. A presenter that must send the whole picture every time (a swap chain
//   whose back buffer is undefined after a swap) keeps the frame in its own copy (a texture)
//   and updates only the rectangles of that copy, then draws the copy whole;
// - readShown: what the screen shows, RGBA rows top to bottom, or nothing when it cannot be read.
// The base class does the rest: the first frame, and the first after invalidate(), is shown whole;
// rectangles are clipped to the frame; nothing is shown when nothing changed; presents and pixels
// are counted.
//
// A presenter that draws frames itself from their draw lists (a GPU player) says so with
// playsLists() and implements showList(): the renderer then records each frame and hands over its
// whole list and clear colour (presentList), drawing no pixels in memory; show() is not called.
//
// A presenter whose screen is memory laid out as a frame (a window surface of ARGB words) may
// offer it with frameMemory(): the renderer then draws its frames straight into it, and show()
// is handed that memory (nothing to copy, only the rectangles to send to the display).
//
// For example, a GLES 2 presenter keeps one RGBA texture of the output size: show() uploads each
// rectangle with glTexSubImage2D (rows of the frame at its pitch: GL_UNPACK_ROW_LENGTH under
// GLES 3, else the rectangle's rows copied together first; ARGB words swizzled to RGBA, or
// GL_BGRA_EXT where the driver has it), draws one quad over the viewport with that texture and
// swaps; readShown() is glReadPixels of the front buffer drawn again.
#include <cstdint>
#include <string>
#include <vector>

#include "stage/render/DrawList.h"

namespace stage {

// Screen memory a frame may be drawn into: ARGB8888 words, rows `pitch` bytes apart. The memory
// stays valid until the presenter hands out other memory (or the same place again with another
// generation: what was in it is gone); the renderer asks before every frame.
struct FrameMemory {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    uint64_t generation = 0;
    bool sameAs(const FrameMemory& o) const {
        return pixels == o.pixels && width == o.width && height == o.height && pitch == o.pitch &&
               generation == o.generation;
    }
};

// A frame drawn in memory: ARGB8888 pixels (one 32-bit word a pixel, 0xAARRGGBB, alpha 255), rows
// top to bottom, `pitch` bytes apart.
struct FramePixels {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    const uint32_t* row(int y) const { return reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(pitch)); }
};

class Presenter {
public:
    virtual ~Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Which way and why, e.g. "window surface (no GPU: llvmpipe (LLVM 15.0.6, 256 bits))".
    const std::string& description() const { return description_; }
    // The size to draw frames at, in pixels; false when there is none now.
    virtual bool outputSize(int& w, int& h) const = 0;
    // Shows the rectangles of the frame that changed; after creation or invalidate() the whole
    // frame. With nothing to show, shows nothing. False when it failed (the whole frame goes next).
    bool present(const FramePixels& frame, const std::vector<PixelRect>& changed);
    // Whether this presenter draws frames from their draw lists (presentList) instead of being
    // handed pixels drawn in memory (present).
    virtual bool playsLists() const { return false; }
    // Draws the whole frame from its list over `clear` and shows it. False when it failed. The
    // presenter may keep the list's commands, swapping them with a list of its own: `list` is
    // then left with what the caller may clear and record into again (no copy a frame).
    bool presentList(DrawList& list, const Color4B& clear);
    // A list-playing presenter shows the last frame it was given again (the screen lost it),
    // leaving out pictures whose textures went since. False when it has none.
    virtual bool replayLast() { return false; }
    // The texture with this id is gone: a presenter that keeps copies of pictures lets its go.
    virtual void textureReleased(unsigned /*textureId*/) {}
    // The screen lost what it showed (exposed, resized): the next present shows everything.
    void invalidate() { full_ = true; }
    // What the screen shows, RGBA rows top to bottom (empty when it cannot be read back).
    virtual std::vector<uint8_t> readShown() = 0;
    // Memory of the screen itself, of the output size, that frames may be drawn straight into;
    // none (null pixels) when the presenter has none now. Asked before every frame.
    virtual FrameMemory frameMemory() { return {}; }
    // Whether showing a frame waits for the display's next refresh (vsync), so that a host that
    // presents every frame runs in step with the display without a timer of its own.
    virtual bool waitsForRefresh() const { return false; }

    // Totals since creation: presents and pixels handed to show().
    uint64_t presents() const { return presents_; }
    uint64_t pixelsPresented() const { return pixels_; }

protected:
    explicit Presenter(std::string description) : description_(std::move(description)) {}
    virtual bool show(const FramePixels& frame, const std::vector<PixelRect>& rects) = 0;
    // A list-playing presenter draws the frame: every command of `list`, from `clear` up.
    // It may take the list's commands (see presentList).
    virtual bool showList(DrawList& /*list*/, const Color4B& /*clear*/) { return false; }

private:
    std::string description_;
    bool full_ = true;
    uint64_t presents_ = 0;
    uint64_t pixels_ = 0;
};

}  // namespace stage
