#pragma once
// One page for the web view: its HTML, bounded (HtmlBounds) and parsed by litehtml, laid out at a
// width in CSS pixels, and recorded into a display list that each frame replays. A new layout is
// made when the width changes or the page's pictures have arrived.
#include <memory>
#include <string>

#include "stage/base/Types.h"
#include "stage/ui/web/HtmlBounds.h"
#include "stage/ui/web/PageDisplayList.h"

namespace litehtml {
class document;
}

namespace stage {

class Canvas;

namespace ui {
namespace web {

class HtmlContainer;
class PageImages;

class HtmlPage {
public:
    // Pages taller than this are cut there (a page can ask for any height in its CSS).
    static constexpr int kMaxHeight = 1000000;

    // address: the page's own address (the base of its links and pictures).
    HtmlPage(const std::string& html, const std::string& address);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    // Lays the page out for a view of width x height CSS pixels, when anything changed.
    // Returns whether it did.
    bool layout(int width, int height);
    int layoutWidth() const { return width_; }
    float contentHeight() const { return float(contentHeight_); }

    // Replays the page; see PageDisplayList::replay.
    void draw(Canvas& queue, const AffineTransform& pageToScene, float top, float bottom, float opacity,
              float pixelsPerUnit) const;
    // The background the view is filled with (the root element's, else white).
    Color4B background() const;

    // The absolute address of the link at a page point, "" when there is none.
    std::string linkAt(float x, float y) const;

    const std::string& title() const;
    const HtmlBoundsReport& bounds() const { return bounds_; }
    const PageDisplayList& displayList() const { return list_; }
    size_t pendingImages() const;

private:
    std::unique_ptr<PageImages> images_;
    std::unique_ptr<HtmlContainer> container_;
    std::shared_ptr<litehtml::document> doc_;
    PageDisplayList list_;
    HtmlBoundsReport bounds_;
    int width_ = 0, height_ = 0;
    int contentHeight_ = 0;
};

}  // namespace web
}  // namespace ui
}  // namespace stage
