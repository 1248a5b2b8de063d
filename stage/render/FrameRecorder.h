#pragma once
// What nodes draw into: records one frame's calls as a DrawList, each command with the clip in
// force and every view pixel it may change. Nothing is drawn here; a player turns the list into
// pixels (CpuPlayer). A text's glyph size is decided when it is recorded (it can depend on
// the frames before: TextCache::rasterSize), so that the list draws the same however often, or
// wherever, it is played.
#include "stage/render/DrawList.h"
#include "stage/render/Canvas.h"

namespace stage {

class TextCache;

class FrameRecorder final : public Canvas {
public:
    explicit FrameRecorder(TextCache& text) : text_(text) {}

    // Starts a frame of width x height view pixels, recorded into `into` (cleared first).
    void begin(DrawList& into, int width, int height);
    // Ends it; what is drawn after this is not recorded.
    void end();

    void fillRect(const AffineTransform& world, const Rect& rect, const Color4B& color) override;
    void drawTexture(const Texture2D* texture, const Rect& src, const AffineTransform& world, const Rect& dst,
                     const Color4B& tint) override;
    void pushClip(const AffineTransform& world, const Rect& rect) override;
    void popClip() override;
    bool isClippedAway(const AffineTransform& world, const Rect& rect) const override;
    void drawText(const TextRun& run, const AffineTransform& world, const Color4B& color) override;

private:
    PixelRect currentClip() const { return clips_.empty() ? PixelRect{0, 0, width_, height_} : clips_.back(); }

    TextCache& text_;
    DrawList* list_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::vector<PixelRect> clips_;
};

}  // namespace stage
