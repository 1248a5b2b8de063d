/*
 * Builds a page from HTML and keeps a recorded drawing of it. The constructor bounds the HTML and
 * parses it against a style context shared by the pages; layout() then sizes, renders and records
 * the document into the display list, which draw() replays without touching litehtml. Link lookup
 * and the title depend on the same document and container, so both live as long as the page.
 */
#include "stage/ui/web/HtmlPage.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <climits>

#include "stage/base/Log.h"
#include "stage/ui/web/HtmlContainer.h"
#include "stage/ui/web/MasterStyle.h"
#include "stage/ui/web/PageImages.h"

namespace stage {
namespace ui {
namespace web {

namespace {

// The parsed default style sheet, shared by every page.
litehtml::context& sharedContext() {
    // Built on the first call and never deleted, so it outlives the documents that refer to it.
    static litehtml::context* context = [] {
        auto* c = new litehtml::context();
        c->load_master_stylesheet(masterStyleSheet());
        return c;
    }();
    return *context;
}

}  // namespace

HtmlPage::HtmlPage(const std::string& html, const std::string& address)
    : images_(std::make_unique<PageImages>()), container_(std::make_unique<HtmlContainer>(*images_, address)) {
    std::string bounded = boundHtml(html, HtmlLimits(), &bounds_);
    if (const std::string changed = describeBounds(bounds_); !changed.empty())
        logInfo("web", "%s is shown within the page bounds: %s", address.empty() ? "a page" : address.c_str(),
                changed.c_str());
    doc_ = litehtml::document::createFromUTF8(bounded.c_str(), container_.get(), &sharedContext());
}

HtmlPage::~HtmlPage() {
    // The images go last, as a member, because the container holds a reference to them.
    doc_.reset();  // the document uses the container to the end
    container_.reset();
}

bool HtmlPage::layout(int width, int height) {
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    // Pictures come one a frame: laying the page out again for each would be as many layouts as
    // it has pictures. It is laid out again once the last one asked for is in.
    const bool arrived = images_->pendingCount() == 0 && images_->takeArrivals();
    if (!doc_ || (width == width_ && height == height_ && !arrived)) return false;
    width_ = width;
    height_ = height;
    // The viewport must be set first: media_changed() and render() ask the container for the size.
    container_->setViewport(width, height);
    doc_->media_changed();
    doc_->render(width);
    contentHeight_ = std::clamp(doc_->height(), 0, kMaxHeight);
    list_.clear();
    container_->setRecorder(&list_);
    // The right edge is about -536 million + 1073 million = 536 million, so the sum still fits an
    // int.
    litehtml::position everything(INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, INT_MAX / 2);
    doc_->draw(0, 0, 0, &everything);
    container_->setRecorder(nullptr);
    return true;
}

void HtmlPage::draw(Canvas& queue, const AffineTransform& pageToScene, float top, float bottom, float opacity,
                    float pixelsPerUnit) const {
    list_.replay(queue, pageToScene, top, bottom, opacity, pixelsPerUnit);
}

Color4B HtmlPage::background() const {
    Color4B c(255, 255, 255, 255);
    Color4B root;
    // A translucent root colour is passed over and white stays.
    if (container_->rootBackground(root) && root.a == 255) c = root;
    return c;
}

std::string HtmlPage::linkAt(float x, float y) const {
    if (!doc_ || !doc_->root()) return {};
    litehtml::element::ptr el = doc_->root()->get_element_by_point(int(x), int(y), int(x), int(y));
    // A hit is often text or a picture inside the link, so the walk climbs up to 256 ancestors. An
    // anchor without href ends it with "".
    for (int up = 0; el && up < 256; ++up, el = el->parent()) {
        const char* tag = el->get_tagName();
        if (tag && litehtml::t_strcasecmp(tag, "a") == 0) {
            const char* href = el->get_attr("href");
            return href ? container_->resolve(href, nullptr) : std::string();
        }
    }
    return {};
}

const std::string& HtmlPage::title() const { return container_->caption(); }

size_t HtmlPage::pendingImages() const { return images_->pendingCount(); }

}  // namespace web
}  // namespace ui
}  // namespace stage
