#pragma once
// A web page area: shows an HTML page with its CSS (laid out by litehtml, drawn through the
// engine's renderer with the engine's fonts and pictures) inside the view's rectangle.
//
// Addresses (see ui/web/PageAddress.h): the app's own pages "file:///android_asset/www/NAME"
// are read from the assets' www/ folder; "https://" pages are fetched with the HTTP client (its
// verification and limits) and shown when they arrive; anything else is refused. While a page
// loads, and when it cannot be loaded or is refused, the view shows a short message.
//
// The page is laid out at the view's on-screen width: one CSS pixel is as many screen pixels as
// one design unit is (the smaller of the two scales of the view's transform), so text is
// rasterised at its on-screen size and stays sharp on a large window. A drag inside the view
// scrolls the page vertically within its height; the view clips what it draws. A tap on a link
// to an "https://" address opens it through openURL; other links do nothing. Touches outside the
// view are not taken.
#include <memory>
#include <string>

#include "stage/base/Lifetime.h"
#include "stage/ui/Widget.h"

namespace stage {
namespace ui {

namespace web {
class HtmlPage;
}

class WebView : public Widget {
public:
    enum class PageState { EMPTY, LOADING, SHOWN, FAILED, REFUSED };

    // How far a touch may move before it counts as a drag, in scene units.
    static constexpr float DRAG_THRESHOLD = 10.f;

    static WebView* create();
    bool init() override;
    const char* kind() const override { return "web_view"; }
    void describe(ValueFields& out) const override;  // "text" and "address": the address; "scroll"

    void loadURL(const std::string& url);
    // An asset file name ("www/page.html"), loaded as "file:///android_asset/" + name.
    void loadFile(const std::string& file);
    // Shows HTML given directly; its links and pictures are resolved against baseAddress.
    void loadHTMLString(const std::string& html, const std::string& baseAddress = "");
    const std::string& getURL() const { return url_; }
    void setScalesPageToFit(bool fit) { scalesToFit_ = fit; }
    void reload();

    PageState getPageState() const { return state_; }
    // The page's <title>, or the message shown instead of a page.
    std::string getTitle() const;
    // The scroll offset from the top of the page and its largest value, in CSS pixels.
    float getScrollOffset() const { return scroll_; }
    float getMaxScrollOffset() const;
    void setScrollOffset(float offset);
    // The page's height and the width it was last laid out at, in CSS pixels (0 before the first
    // layout).
    float getPageHeight() const;
    int getLayoutWidth() const;
    // Lays the page out now for the view's current on-screen size (drawing does this too).
    void layoutNow();

    void draw(Canvas& queue, const AffineTransform& world, float opacity) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    // Scrolls the page as the drag would (within its height).
    bool scrollByWheel(const Vec2& drag) override;

protected:
    WebView() = default;
    ~WebView() override;

    // How the page sits in the view for a node-to-scene transform.
    struct Geometry {
        bool valid = false;
        int width = 0;             // layout width, CSS pixels
        float height = 0.f;        // visible height, CSS pixels
        float pixelsPerCss = 1.f;  // scene pixels per CSS pixel
        float kx = 1.f, ky = 1.f;  // local units per CSS pixel
    };
    Geometry geometry(const AffineTransform& world) const;
    void showPage(const std::string& html, const std::string& address, PageState state);
    void showMessage(PageState state, const std::string& headline, const std::string& detail);
    void cancelLoad();
    void clampScroll();

    // The receiver of the page request out; renewed when the load is cancelled.
    Lifetime load_;
    std::string url_;
    bool scalesToFit_ = false;
    PageState state_ = PageState::EMPTY;
    std::unique_ptr<web::HtmlPage> page_;
    std::string message_;
    float scroll_ = 0.f;
    float viewHeightCss_ = 0.f;
    bool dragging_ = false;
    Vec2 touchStart_;
    Vec2 lastTouch_;
};

}  // namespace ui
}  // namespace stage
