/*
 * Shows one texture, stretched over the node's content size and tinted by its colour and opacity.
 * Creation by file or by texture runs Node::init first and then setTexture, whose pointer overload
 * changes the texture, the name and the content size together for draw to read later.
 */
#include "stage/node/Sprite.h"

#include <algorithm>
#include <cmath>

#include "stage/base/RefPtr.h"
#include "stage/render/Canvas.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"

namespace stage {

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() = default;

Sprite* Sprite::create() { return initAndAutorelease(new Sprite()); }

Sprite* Sprite::create(const std::string& file) {
    return initAndAutorelease(new Sprite(), [&](Sprite& s) { return s.initWithFile(file); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return initAndAutorelease(new Sprite(), [&](Sprite& s) { return s.initWithTexture(texture); });
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& file) {
    if (!Node::init()) return false;
    setTexture(file);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!Node::init()) return false;
    setTexture(texture);
    return true;
}

void Sprite::describe(ValueFields& out) const { out.emplace_back("picture", Value(file_)); }

void Sprite::setTexture(const std::string& file) {
    if (file.empty()) {
        setTexture(static_cast<Texture2D*>(nullptr));
        return;
    }
    setTexture(TextureCache::instance().addImage(file));
    // The pointer overload has just set file_ to the texture's own path, or cleared it when there
    // is no texture, so the requested name has to be stored after that call.
    file_ = file;
}

void Sprite::setTexture(Texture2D* texture) {
    texture_.reset(texture);
    file_ = texture ? texture->getPath() : std::string();
    setContentSize(texture ? texture->getContentSize() : Size());
}

void Sprite::draw(Canvas& queue, const AffineTransform& world, float opacity) {
    if (!texture_ || texture_->isEmpty()) return;
    const Size& cs = getContentSize();
    // Opacity 0.5 gives 127.5, rounded to 128; 0.001 gives 0.255, rounded to 0, and then nothing
    // is queued.
    uint8_t a = uint8_t(std::lround(std::clamp(opacity, 0.f, 1.f) * 255.f));
    if (a == 0) return;
    // The source is the whole texture, so a content size changed after setTexture scales the
    // picture.
    queue.drawTexture(texture_.get(), Rect(0, 0, float(texture_->getPixelsWide()), float(texture_->getPixelsHigh())),
                      world, Rect(0, 0, cs.width, cs.height), Color4B(color_, a));
}

}  // namespace stage
