/*
 * Shows an HTML page, or a short notice built as HTML too, and turns drags, wheel turns and taps
 * into scrolling and link opening. Each load first cancels the one before it, then ends in
 * showPage or showMessage, which replace page_ and state_ together. Neither lays the page out;
 * draw and layoutNow do that, taking a Geometry from the current transform and then clamping
 * scroll_ to the new height. Input goes through the same Geometry, because scroll_ is kept in CSS
 * pixels while touches arrive in scene units.
 */
#include "stage/ui/WebView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stage/base/RefPtr.h"
#include "stage/input/Touch.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/system/OpenURL.h"
#include "stage/render/Canvas.h"
#include "stage/ui/web/HtmlPage.h"
#include "stage/ui/web/PageAddress.h"

namespace stage {
namespace ui {

namespace {

// Works in one pass over the input, so the ampersands it writes are not escaped again: a<b & c
// becomes a&lt;b &amp; c. Bytes outside ASCII pass through unchanged, which keeps UTF-8 text
// whole.
std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// At most `limit` bytes of an asset; false when it cannot be read.
bool readFile(const std::string& path, size_t limit, std::string& out) {
    const FileUtils& files = FileUtils::instance();
    const long long size = files.fileSize(path);
    std::vector<unsigned char> data = files.getDataFromFile(path);
    // An empty file is a valid, empty page. Only a negative size, or no data from a file that
    // reports some, counts as a failure.
    if (size < 0 || (data.empty() && size > 0)) return false;
    out.assign(data.begin(), data.begin() + ptrdiff_t(std::min(data.size(), limit)));
    return true;
}

}  // namespace

WebView* WebView::create() { return initAndAutorelease(new WebView()); }

// Defined here, where HtmlPage is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete the page.
WebView::~WebView() = default;

bool WebView::init() {
    if (!Widget::init()) return false;
    return true;
}

void WebView::describe(ValueFields& out) const {
    out.emplace_back("text", Value(url_));
    out.emplace_back("address", Value(url_));
    // Rounded to two decimals, so 12.348 is reported as 12.35.
    out.emplace_back("scroll", Value(double(std::round(scroll_ * 100.f) / 100.f)));
    Widget::describe(out);
}

void WebView::cancelLoad() {
    // The client aborts the page's transfers once it sees their receiver renewed.
    load_.renew();
}

// The address is stored before it is classified, so getURL and reload still have it after a
// refusal or failure. Asset pages are shown before this returns; a fetched page leaves the loading
// notice up until its response comes.
void WebView::loadURL(const std::string& url) {
    cancelLoad();
    url_ = url;
    scroll_ = 0.f;
    using web::AddressKind;
    web::PageAddress where = web::classifyAddress(url);
    if (where.kind == AddressKind::REFUSED) {
        showMessage(PageState::REFUSED,
                    "\xE6\x97\xA0\xE6\xB3\x95\xE6\x98\xBE\xE7\xA4\xBA\xE6\xAD\xA4\xE9\xA1\xB5\xE9\x9D\xA2",
                    "This address is not opened here: " + where.reason + ".");
        return;
    }
    if (where.kind == AddressKind::MISSING) {
        showMessage(PageState::FAILED, "\xE9\xA1\xB5\xE9\x9D\xA2\xE5\x8A\xA0\xE8\xBD\xBD\xE5\xA4\xB1\xE8\xB4\xA5",
                    "The page could not be found.");
        return;
    }
    if (where.kind == AddressKind::ASSET) {
        std::string html;
        if (!readFile(where.filePath, web::HtmlLimits().maxBytes, html)) {
            showMessage(PageState::FAILED, "\xE9\xA1\xB5\xE9\x9D\xA2\xE5\x8A\xA0\xE8\xBD\xBD\xE5\xA4\xB1\xE8\xB4\xA5",
                        "The page could not be read.");
            return;
        }
        showPage(html, url, PageState::SHOWN);
        return;
    }
    showMessage(PageState::LOADING, "\xE6\xAD\xA3\xE5\x9C\xA8\xE5\x8A\xA0\xE8\xBD\xBD\xE2\x80\xA6",
                "Loading the page.");
    HttpRequest request;
    request.setRequestType(HttpRequest::Type::GET);
    request.setUrl(url);
    request.setReceiver(load_.ref());
    // The address is captured by value because url_ may change while the request is out; a
    // response for another address is dropped. Comparing addresses can't tell two loads of the
    // same one apart, so that case rests on the receiver renewed in cancelLoad.
    request.setResponseCallback([this, url](const HttpResponse& response) {
        if (url != url_) return;
        if (!response.succeeded()) {
            std::string detail = "The page could not be loaded";
            // The code is added only when there is one: a 404 gives "The page could not be loaded
            // (HTTP 404).", a failure without a response code just the sentence.
            if (response.getResponseCode() > 0) detail += " (HTTP " + std::to_string(response.getResponseCode()) + ")";
            showMessage(PageState::FAILED, "\xE9\xA1\xB5\xE9\x9D\xA2\xE5\x8A\xA0\xE8\xBD\xBD\xE5\xA4\xB1\xE8\xB4\xA5",
                        detail + ".");
            return;
        }
        const std::vector<char>& body = response.getResponseData();
        showPage(std::string(body.begin(), body.end()), url, PageState::SHOWN);
    });
    HttpClient::instance().send(std::move(request));
}

void WebView::loadFile(const std::string& file) { loadURL("file:///android_asset/" + file); }

void WebView::loadHTMLString(const std::string& html, const std::string& baseAddress) {
    cancelLoad();
    url_ = baseAddress;
    scroll_ = 0.f;
    showPage(html, baseAddress, PageState::SHOWN);
}

void WebView::reload() {
    // Here loadURL's argument is url_ itself, so its assignment leaves the string as it was. After
    // loadHTMLString url_ holds the base address, and that is what gets loaded.
    if (!url_.empty()) loadURL(url_);
}

void WebView::showPage(const std::string& html, const std::string& address, PageState state) {
    page_ = std::make_unique<web::HtmlPage>(html, address);
    state_ = state;
    // getTitle prefers message_, so it must be emptied for the page's own title to show.
    message_.clear();
}

// Both texts are escaped because they are set into markup. The state passed in is never SHOWN,
// which keeps onTouchEnded from looking for links in a notice.
void WebView::showMessage(PageState state, const std::string& headline, const std::string& detail) {
    std::string html =
        "<html><body style=\"margin:0; background-color:#ffffff; font-family:sans-serif\">"
        "<div style=\"padding:28px 20px; text-align:center; color:#4b5563; font-size:14px\">"
        "<div style=\"font-size:18px; font-weight:bold; color:#1f2937; margin-bottom:8px\">" +
        escapeHtml(headline) + "</div><div>" + escapeHtml(detail) + "</div></div></body></html>";
    page_ = std::make_unique<web::HtmlPage>(html, std::string());
    state_ = state;
    message_ = headline;
}

std::string WebView::getTitle() const {
    if (!message_.empty()) return message_;
    return page_ ? page_->title() : std::string();
}

// Takes the lengths of the transform's axes, so rotation does not affect the scale. A 400 by 300
// view scaled by 2 and 3 covers 800 by 900 scene pixels: pixelsPerCss is 2, kx 1, ky 2/3, and the
// page gets 400 by 450 CSS pixels.
WebView::Geometry WebView::geometry(const AffineTransform& world) const {
    Geometry g;
    const float w = contentSize_.width, h = contentSize_.height;
    const float sx = std::hypot(world.a, world.b), sy = std::hypot(world.c, world.d);
    // Written as negated comparisons so that NaN fails too; the scales are divisors below.
    if (!(w > 0.f) || !(h > 0.f) || !(sx > 1e-4f) || !(sy > 1e-4f)) return g;
    g.pixelsPerCss = std::min(sx, sy);
    g.kx = g.pixelsPerCss / sx;
    g.ky = g.pixelsPerCss / sy;
    g.width = std::clamp(int(std::lround(w / g.kx)), 1, 16384);
    g.height = std::min(h / g.ky, 16384.f);
    g.valid = true;
    return g;
}

void WebView::layoutNow() {
    Geometry g = geometry(getNodeToWorldTransform());
    if (!g.valid || !page_) return;
    page_->layout(g.width, int(std::ceil(g.height)));
    viewHeightCss_ = g.height;
    clampScroll();
}

float WebView::getPageHeight() const { return page_ ? page_->contentHeight() : 0.f; }
int WebView::getLayoutWidth() const { return page_ ? page_->layoutWidth() : 0; }

float WebView::getMaxScrollOffset() const {
    if (!page_) return 0.f;
    return std::max(0.f, page_->contentHeight() - viewHeightCss_);
}

void WebView::setScrollOffset(float offset) {
    // A NaN would pass through std::clamp unchanged and stay in scroll_. Infinity also goes to the
    // top, not to the end.
    scroll_ = std::isfinite(offset) ? offset : 0.f;
    clampScroll();
}

// getMaxScrollOffset is never negative, so the bounds are in the order std::clamp requires.
void WebView::clampScroll() { scroll_ = std::clamp(scroll_, 0.f, getMaxScrollOffset()); }

void WebView::draw(Canvas& queue, const AffineTransform& world, float opacity) {
    const float w = contentSize_.width, h = contentSize_.height;
    Geometry g = geometry(world);
    // Leaves before pushClip, so the clip stack stays balanced.
    if (!g.valid) return;
    if (page_) {
        page_->layout(g.width, int(std::ceil(g.height)));
        viewHeightCss_ = g.height;
        clampScroll();
    }
    auto alpha = [&](uint8_t a) { return uint8_t(std::lround(float(a) * std::clamp(opacity, 0.f, 1.f))); };
    queue.pushClip(world, Rect(0, 0, w, h));
    Color4B bg = page_ ? page_->background() : Color4B(255, 255, 255, 255);
    bg.a = alpha(bg.a);
    queue.fillRect(world, Rect(0, 0, w, h), bg);
    if (page_) {
        // Page coordinates, y negated, to the view's space: CSS pixels become kx by ky local
        // units and the top of the visible band meets the view's top edge.
        AffineTransform toLocal;
        toLocal.a = g.kx;
        toLocal.d = g.ky;
        toLocal.ty = h + scroll_ * g.ky;
        page_->draw(queue, world.concat(toLocal), scroll_, scroll_ + g.height, opacity, g.pixelsPerCss);
        const float maxScroll = getMaxScrollOffset();
        if (maxScroll > 0.f) {
            // Where the visible band is in the page, as a thin bar along the right edge.
            const float total = page_->contentHeight();
            // The bar's share of the view equals the visible share of the page, but is at least 12
            // scene pixels. With h 300, 300 of 1200 CSS pixels visible and scroll_ at 450 of 900,
            // barH is 75 and barY 112.5, halfway; y grows upwards, hence 1 minus the ratio.
            const float barH = std::max(h * g.height / total, 12.f / g.pixelsPerCss * g.ky);
            const float barY = (h - barH) * (1.f - scroll_ / maxScroll);
            const float barW = 4.f * g.kx;
            queue.fillRect(world, Rect(w - barW - 2.f * g.kx, barY, barW, barH), Color4B(0, 0, 0, alpha(70)));
        }
    }
    queue.popClip();
}

bool WebView::scrollByWheel(const Vec2& drag) {
    if (!page_ || dragging_ || !std::isfinite(drag.y)) return false;
    const Geometry g = geometry(getNodeToWorldTransform());
    // A page that fits leaves the wheel unused. One that can scroll takes it even when already at
    // an end.
    if (!g.valid || getMaxScrollOffset() <= 0.f) return false;
    setScrollOffset(scroll_ + drag.y / g.pixelsPerCss);
    return true;
}

bool WebView::onTouchBegan(Touch* touch, Event* event) {
    if (!Widget::onTouchBegan(touch, event)) return false;
    dragging_ = false;
    touchStart_ = lastTouch_ = touch->getLocation();
    return true;
}

void WebView::onTouchMoved(Touch* touch, Event* event) {
    if (!tracking_) return;
    const Vec2 p = touch->getLocation();
    // Once set, this holds until the touch is over, so a finger returning to its start does not
    // become a tap. lastTouch_ stays at the start until then, so the first scroll covers the whole
    // travel, threshold included.
    if (!dragging_ && std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > DRAG_THRESHOLD) dragging_ = true;
    if (dragging_) {
        Geometry g = geometry(getNodeToWorldTransform());
        // The page follows the finger: moving it up shows what is further down.
        if (g.valid) setScrollOffset(scroll_ + (p.y - lastTouch_.y) / g.pixelsPerCss);
        lastTouch_ = p;
    }
    Widget::onTouchMoved(touch, event);
}

void WebView::onTouchEnded(Touch* touch, Event* event) {
    if (!tracking_) return;
    const Vec2 p = touch->getLocation();
    // Decided before dragging_ is reset and before the handlers run, since they may move the view.
    const bool tap = !dragging_ && hitTest(p);
    dragging_ = false;
    const RefPtr<WebView> self(this);  // the handlers may remove this view
    Widget::onTouchEnded(touch, event);
    // Checked after the handlers, which may have loaded something else.
    if (tap && page_ && state_ == PageState::SHOWN) {
        Geometry g = geometry(getNodeToWorldTransform());
        if (g.valid) {
            const Vec2 local = getNodeToWorldTransform().inverse().apply(p);
            const float x = local.x / g.kx;
            // Local y runs up from the bottom edge, page y down from the top. In a view 300 high
            // with ky 1 and scroll_ 100, a tap at local y 250 is at page y 150.
            const float y = scroll_ + (contentSize_.height - local.y) / g.ky;
            const std::string link = page_->linkAt(x, y);
            if (web::isHttpsAddress(link)) openURL(link);
        }
    }
}

void WebView::onTouchCancelled(Touch* touch, Event* event) {
    dragging_ = false;
    Widget::onTouchCancelled(touch, event);
}

}  // namespace ui
}  // namespace stage
