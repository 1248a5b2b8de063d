/*
 * Draws a button from up to three pictures and keeps its size and title in step with them. The
 * enabled and highlighted states pick the texture at draw time, so a state change needs no
 * reloading. Only the normal picture affects the content size, through refreshSize(), which also
 * centres the title. The title is a child label made on first use, so draw() paints just the
 * picture: in one piece, or as nine slices when nine-slice scaling is on and the size differs from
 * the picture's.
 */
#include "stage/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "stage/base/RefPtr.h"
#include "stage/node/Label.h"
#include "stage/render/Canvas.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"

namespace stage {
namespace ui {

Button* Button::create() { return initAndAutorelease(new Button()); }

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Button* b = create();
    if (b) b->loadTextures(normal, pressed, disabled);
    return b;
}

bool Button::init() { return Widget::init(); }

Button::~Button() = default;

// An empty name clears the slot. The name is stored whether or not the image loaded, so the file
// getters report what was asked for.
void Button::setPicture(RefPtr<Texture2D>& slot, std::string& fileSlot, const std::string& file) {
    slot.reset(file.empty() ? nullptr : TextureCache::instance().addImage(file));
    fileSlot = file;
}

void Button::loadTextureNormal(const std::string& file) {
    setPicture(normal_, normalFile_, file);
    refreshSize();
}

void Button::loadTexturePressed(const std::string& file) { setPicture(pressed_, pressedFile_, file); }

void Button::loadTextureDisabled(const std::string& file) { setPicture(disabled_, disabledFile_, file); }

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
    loadTextureNormal(normal);
}

// Turning this off returns the button to its picture's size. Turning it on again does not bring an
// earlier custom size back: the current size stays until setContentSize() is called.
void Button::setScale9Enabled(bool enabled) {
    scale9_ = enabled;
    refreshSize();
}

// Calls made before setScale9Enabled(true) are ignored, so the order of the two matters.
void Button::setContentSize(const Size& size) {
    // Without nine-slice scaling the button is as large as its picture.
    if (!scale9_) return;
    customSize_ = true;
    Node::setContentSize(size);
    if (title_) title_->setPosition(size.width * 0.5f, size.height * 0.5f);
}

// Calls Node's setter directly, because this class's override would either ignore the size or mark
// it as custom.
void Button::refreshSize() {
    if (!scale9_ || !customSize_) Node::setContentSize(normal_ ? normal_->getContentSize() : Size());
    if (title_) title_->setPosition(contentSize_.width * 0.5f, contentSize_.height * 0.5f);
}

// Follows the same order of choices as currentTexture(); change both together or the reported file
// will differ from the picture drawn.
std::string Button::getCurrentPictureFile() const {
    if (!enabled_) return (disabled_ && !disabled_->isEmpty()) ? disabledFile_ : normalFile_;
    if (highlighted_ && pressed_ && !pressed_->isEmpty()) return pressedFile_;
    return normalFile_;
}

// gray is set only when the normal picture stands in for a missing disabled one. The result is
// borrowed from the slot and is null when that picture is not loaded.
const Texture2D* Button::currentTexture(bool& gray) const {
    gray = false;
    if (!enabled_) {
        if (disabled_ && !disabled_->isEmpty()) return disabled_.get();
        gray = true;
        return normal_.get();
    }
    if (highlighted_ && pressed_ && !pressed_->isEmpty()) return pressed_.get();
    return normal_.get();
}

void Button::describe(ValueFields& out) const {
    out.emplace_back("text", Value(getTitleText()));
    out.emplace_back("picture", Value(getCurrentPictureFile()));
    Widget::describe(out);
}

// Every title setter goes through here, so setting just a colour also creates the label; the
// getters never do.
Label* Button::ensureTitle() {
    if (!title_) {
        title_ = Label::createWithSystemFont("", "Arial", 14.f);
        title_->setAnchorPoint(Vec2(0.5f, 0.5f));
        title_->setPosition(contentSize_.width * 0.5f, contentSize_.height * 0.5f);
        addChild(title_);
    }
    return title_;
}

void Button::setTitleText(const std::string& text) { ensureTitle()->setString(text); }
std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }
void Button::setTitleFontSize(float size) { ensureTitle()->setSystemFontSize(size); }
// Without a label this repeats the size ensureTitle() starts with; keep the two equal.
float Button::getTitleFontSize() const { return title_ ? title_->getSystemFontSize() : 14.f; }
void Button::setTitleColor(const Color3B& color) { ensureTitle()->setTextColor(Color4B(color, 255)); }
Color3B Button::getTitleColor() const {
    if (!title_) return Color3B::WHITE;
    const Color4B& c = title_->getTextColor();
    return Color3B(c.r, c.g, c.b);
}
void Button::setTitleFontName(const std::string& name) { ensureTitle()->setSystemFontName(name); }

void Button::draw(Canvas& queue, const AffineTransform& world, float opacity) {
    bool gray = false;
    const Texture2D* tex = currentTexture(gray);
    if (!tex || tex->isEmpty()) return;
    if (gray) tex = tex->getGrayscale();
    // Clamped before the cast so that the value fits a byte: 0.5 gives 127.5, rounded to 128.
    // Opacities under about 0.002 round to 0 and draw nothing.
    uint8_t a = uint8_t(std::lround(std::clamp(opacity, 0.f, 1.f) * 255.f));
    if (a == 0) return;
    const Color4B tint(color_, a);
    const float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    const Size design = tex->getContentSize();  // a picture of several pixels per unit is this big
    const float w = contentSize_.width, h = contentSize_.height;
    if (!scale9_ || (w == design.width && h == design.height)) {
        queue.drawTexture(tex, Rect(0, 0, tw, th), world, Rect(0, 0, w, h), tint);
        return;
    }
    // Nine slices: the corners keep their size (shrunk evenly when the button is smaller than
    // two corners), the edges stretch along one axis and the middle along both.
    const float cx = design.width / 3.f, cy = design.height / 3.f;
    // Each axis shrinks on its own. For a picture 30 wide, cx is 10; at w = 12, kx is 12 / 20 =
    // 0.6, so the corners are 6 wide and the middle column vanishes.
    const float kx = std::min(1.f, w / (2.f * cx)), ky = std::min(1.f, h / (2.f * cy));
    const float dx = cx * kx, dy = cy * ky;
    // Source cuts are in pixels, destination cuts in units. With a content scale of 2, that
    // 30-unit picture is 60 pixels wide and is cut at 0, 20, 40 and 60; on a button 100 wide the
    // columns fall at 0, 10, 90 and 100.
    const float px = cx * tex->getContentScale(), py = cy * tex->getContentScale();  // in texture pixels
    const float sxs[4] = {0, px, tw - px, tw}, dxs[4] = {0, dx, w - dx, w};
    const float sys[4] = {0, py, th - py, th};  // texture rows, top down
    // Local y grows upwards while texture rows run down, so these values descend: h = 50 with dy =
    // 10 gives 50, 40, 10, 0. Row 0 therefore starts at y = 40, its lower edge dys[r + 1], and is
    // 10 high.
    const float dys[4] = {h, h - dy, dy, 0};    // local y, top down
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            Rect src(sxs[c], sys[r], sxs[c + 1] - sxs[c], sys[r + 1] - sys[r]);
            Rect dst(dxs[c], dys[r + 1], dxs[c + 1] - dxs[c], dys[r] - dys[r + 1]);
            // Skips the middle slices that have no extent left once the corners fill the button.
            if (dst.size.width > 0.f && dst.size.height > 0.f) queue.drawTexture(tex, src, world, dst, tint);
        }
}

}  // namespace ui
}  // namespace stage
