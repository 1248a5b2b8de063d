#pragma once
// A web page area. There is no browser engine: the view keeps the address it was asked to load
// and draws a plain framed panel of its content size.
#include <string>

#include "stage/ui/Widget.h"

namespace stage {
namespace ui {

class WebView : public Widget {
public:
    static WebView* create();
    bool init() override;
    const char* kind() const override { return "web_view"; }
    void describe(ValueFields& out) const override;  // "text": the address

    void loadURL(const std::string& url);
    // A file name is looked up in the assets; the address becomes a file:// URL.
    void loadFile(const std::string& file);
    const std::string& getURL() const { return url_; }
    void setScalesPageToFit(bool fit) { scalesToFit_ = fit; }
    void reload() {}

    void draw(RenderQueue& queue, const AffineTransform& world, float opacity) override;

protected:
    WebView() = default;
    std::string url_;
    bool scalesToFit_ = false;
};

}  // namespace ui
}  // namespace stage
