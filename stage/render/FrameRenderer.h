#pragma once
// The Renderer of every host: each frame recorded (FrameRecorder), compared with the last one
// (FrameDamage) and played where it changed (CpuPlayer) into the frame kept in memory,
// then handed to the presenter, if any (or drawn straight into the screen's memory, where the
// presenter offers it: Presenter::frameMemory). See Renderer.h. A presenter that plays draw lists itself
// (Presenter::playsLists: a GPU) is handed each frame's whole list instead, and no frame is kept
// in memory: the pixels read back are the ones it shows.
#include <cstdint>
#include <memory>
#include <vector>

#include "stage/render/DrawList.h"
#include "stage/render/FrameDamage.h"
#include "stage/render/FrameRecorder.h"
#include "stage/render/Presenter.h"
#include "stage/render/Renderer.h"
#include "stage/render/CpuPlayer.h"
#include "stage/render/TextCache.h"

namespace stage {

class FrameRenderer final : public Renderer {
public:
    // Frames of `size` pixels, shown through `presenter` (null: kept in memory only); the
    // presenter's output size wins from the first frame on. Null for a size that cannot be had.
    static std::unique_ptr<FrameRenderer> create(const Size& size, std::unique_ptr<Presenter> presenter);
    ~FrameRenderer() override;

    void render(Drawable* root) override;
    void beginFrame() override;
    void endFrame() override;
    void redrawAll() override { drawAll_ = true; }

    void setClearColor(const Color4B& c) override { clear_ = c; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool isHeadless() const override { return presenter_ == nullptr; }

    std::vector<uint8_t> readPixels() const override;
    Color4B pixelAt(int x, int y) const override;
    bool saveScreenshot(const std::string& pngPath) const override;
    std::vector<uint8_t> readShownPixels() const override;
    void windowExposed() override;

    const FrameStats& lastFrameStats() const override { return stats_; }
    Presenter* presenter() const override { return presenter_.get(); }
    size_t cachedBytes() const override { return player_.cachedBytes() + text_.bytes(); }
    void textureReleased(unsigned textureId) override {
        player_.textureReleased(textureId);
        if (presenter_) presenter_->textureReleased(textureId);
    }

    // Canvas: recorded for this frame.
    void fillRect(const AffineTransform& world, const Rect& rect, const Color4B& color) override {
        recorder_.fillRect(world, rect, color);
    }
    void drawTexture(const Texture2D* texture, const Rect& src, const AffineTransform& world, const Rect& dst,
                     const Color4B& tint) override {
        recorder_.drawTexture(texture, src, world, dst, tint);
    }
    void pushClip(const AffineTransform& world, const Rect& rect) override { recorder_.pushClip(world, rect); }
    void popClip() override { recorder_.popClip(); }
    bool isClippedAway(const AffineTransform& world, const Rect& rect) const override {
        return recorder_.isClippedAway(world, rect);
    }
    void drawText(const TextRun& run, const AffineTransform& world, const Color4B& color) override {
        recorder_.drawText(run, world, color);
    }

private:
    FrameRenderer() : recorder_(text_), player_(text_) {}
    bool makeFrame(int w, int h);
    FramePixels frame() const;
    // What the presenter shows, as the frame's RGBA (list-playing presenters).
    std::vector<uint8_t> shownFrame() const;

    TextCache text_;  // before the recorder and the player, which use it
    FrameRecorder recorder_;
    CpuPlayer player_;
    std::unique_ptr<Presenter> presenter_;
    std::vector<uint32_t> pixels_;  // the frame, ARGB8888, rows top to bottom, when kept here
    FrameMemory memory_;            // the presenter's memory the frame is drawn in, if any
    uint32_t* target_ = nullptr;    // the frame's pixels: pixels_ or the presenter's memory
    int pitch_ = 0;                 // bytes a row of target_
    int width_ = 0;
    int height_ = 0;
    Color4B clear_ = Color4B(0, 0, 0, 255);
    Color4B lastClear_ = Color4B(0, 0, 0, 255);
    DrawList before_, now_;  // the last frame's commands and this one's
    FrameDamage damage_;
    bool lists_ = false;   // the presenter plays the lists: no frame in memory
    bool drawAll_ = true;  // the next frame draws everything
    bool recording_ = false;
    FrameStats stats_;
    uint64_t frame_ = 0;
};

}  // namespace stage
