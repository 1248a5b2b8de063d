#include "stage/ui/WebView.h"

#include <cmath>

#include "stage/platform/FileUtils.h"
#include "stage/render/RenderQueue.h"

namespace stage {
namespace ui {

WebView* WebView::create() {
    auto* w = new WebView();
    if (!w->init()) {
        delete w;
        return nullptr;
    }
    w->autorelease();
    return w;
}

bool WebView::init() {
    if (!Widget::init()) return false;
    return true;
}

void WebView::describe(ValueFields& out) const {
    out.emplace_back("text", Value(url_));
    Widget::describe(out);
}

void WebView::loadURL(const std::string& url) { url_ = url; }

void WebView::loadFile(const std::string& file) {
    std::string full = FileUtils::getInstance().fullPathForFilename(file);
    url_ = (full.rfind("file://", 0) == 0) ? full : "file://" + full;
}

void WebView::draw(RenderQueue& queue, const AffineTransform& world, float opacity) {
    const float w = contentSize_.width, h = contentSize_.height;
    if (w <= 0.f || h <= 0.f) return;
    auto alpha = [&](uint8_t a) { return uint8_t(std::lround(float(a) * opacity)); };
    queue.fillRect(world, Rect(0, 0, w, h), Color4B(250, 250, 250, alpha(255)));
    const float b = std::fmin(2.f, std::fmin(w, h) * 0.5f);
    const Color4B frame(120, 120, 120, alpha(255));
    queue.fillRect(world, Rect(0, 0, w, b), frame);
    queue.fillRect(world, Rect(0, h - b, w, b), frame);
    queue.fillRect(world, Rect(0, b, b, h - 2 * b), frame);
    queue.fillRect(world, Rect(w - b, b, b, h - 2 * b), frame);
}

}  // namespace ui
}  // namespace stage
