/*
 * Guards the two ways a frame reaches a subclass, as pixels with changed rectangles or as a draw
 * list, and adds to the totals only when the subclass reports success.
 */
#include "stage/render/Presenter.h"

namespace stage {

bool Presenter::present(const FramePixels& frame, const std::vector<PixelRect>& changed) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return false;
    const PixelRect all{0, 0, frame.width, frame.height};
    std::vector<PixelRect> rects;
    if (full_) {
        rects.push_back(all);
    } else {
        for (const PixelRect& r : changed) {
            const PixelRect c = r.intersection(all);
            if (!c.empty()) rects.push_back(c);
        }
    }
    // Empty only when full_ is false, since the whole frame has area, so returning here cannot
    // lose a pending full showing.
    if (rects.empty()) return true;
    const bool ok = show(frame, rects);
    // What did not get through is sent whole with the next frame.
    full_ = !ok;
    if (ok) {
        ++presents_;
        for (const PixelRect& r : rects) pixels_ += uint64_t(r.area());
    }
    return ok;
}

bool Presenter::presentList(DrawList& list, const Color4B& clear) {
    int w = 0, h = 0;
    // full_ plays no part here, as a list covers the whole frame; the size feeds the pixel total.
    if (!playsLists() || !outputSize(w, h)) return false;
    const bool ok = showList(list, clear);
    if (ok) {
        ++presents_;
        pixels_ += uint64_t(w) * uint64_t(h);
    }
    return ok;
}

}  // namespace stage
