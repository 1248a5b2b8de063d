/*
 * Lays optional looks over a banner text: an LED panel, a glow, a mirror turn and a blink. Call
 * build first, since apply does nothing without a screen; attach and setRest then supply the text
 * and its resting place, and refresh or attachPanel runs apply, which brings the nodes into line
 * with choice_. LEDs, glow and the blinking copy hang under one holder node inside the text, so
 * they move with it and blink together. Pictures are costly, so each kind is remade only when a
 * key string of its inputs changes. A press on a control ends in store, which saves the value and
 * applies again.
 */
#include "app/display/BannerEffects.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/display/LedPainter.h"
#include "app/display/OptionPanel.h"
#include "stage/action/Action.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/render/Texture2D.h"
#include "stage/ui/Button.h"

namespace {

// Text pixels sampled per LED, each way.
constexpr int kSamplesPerLed = 4;
// Texels per LED in the pictures of lit LEDs (drawn magnified to the pitch).
constexpr int kTexelsPerLed = 8;
// No picture of lit LEDs or glow covers more than this many window pixels across: a long text
// is cut into pieces, so that only the pieces on screen are kept at their drawn size.
constexpr float kPieceWidth = 2048.f;
// The glow is drawn at this share of the window's pixels, blurred over this share of the font.
constexpr float kGlowScale = 0.25f;
constexpr float kGlowRadius = 0.10f;

// Places of the controls (fractions of the 800 x 480 panel).
constexpr float kLooksRowY = 0.92f;
constexpr float kLedSizeRowY = 0.575f;
constexpr float kBlinkRowY = 0.455f;
constexpr float kSideColumnX[3] = {0.73f, 0.83f, 0.93f};

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

stage::Sprite* pictureSprite(const LedPainter::Image& image) {
    // An empty picture or a failed texture gives null, which the callers test before use. The
    // anchor is the lower left corner, so the positions they set are those of that corner.
    if (image.empty()) return nullptr;
    stage::Texture2D* texture = stage::Texture2D::createWithRGBA(image.w, image.h, image.rgba);
    if (texture == nullptr || texture->isEmpty()) return nullptr;
    stage::Sprite* sprite = stage::Sprite::createWithTexture(texture);
    if (sprite != nullptr) sprite->setAnchorPoint(stage::Vec2(0.f, 0.f));
    return sprite;
}

// Columns [x0, x0 + w) of a picture.
LedPainter::Image columns(const LedPainter::Image& from, int x0, int w) {
    LedPainter::Image out;
    out.w = w;
    out.h = from.h;
    out.rgba.resize(static_cast<size_t>(w) * from.h * 4);
    // Copied row by row, at four bytes a pixel. With from.w = 10 and x0 = 4, row 2 starts at byte
    // (2 * 10 + 4) * 4 = 96. The caller must keep x0 + w within from.w, as nothing here checks it.
    for (int y = 0; y < from.h; ++y)
        std::copy_n(&from.rgba[(static_cast<size_t>(y) * from.w + x0) * 4], static_cast<size_t>(w) * 4,
                    &out.rgba[static_cast<size_t>(y) * w * 4]);
    return out;
}

}  // namespace

const BannerEffects::Keys& BannerEffects::scrollingKeys() {
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid. The other set names different settings, so a look chosen under one leaves the other
    // alone.
    static const Keys keys{GameSetting::userSelectdDotMatrixIndex, GameSetting::userSelectdLedSizeIndex,
                           GameSetting::userSelectdGlowIndex, GameSetting::userSelectdMirrorIndex,
                           GameSetting::userSelectdBlinkIndex};
    return keys;
}

const BannerEffects::Keys& BannerEffects::animatedKeys() {
    static const Keys keys{GameSetting::userSelectdDotMatrixIndex2, GameSetting::userSelectdLedSizeIndex2,
                           GameSetting::userSelectdGlowIndex2, GameSetting::userSelectdMirrorIndex2,
                           GameSetting::userSelectdBlinkIndex2};
    return keys;
}

// Stored values are not taken on trust: a switch counts as on only at exactly 1, an LED size of 7
// becomes the key's fallback, and a blink of 5 becomes 0 (none).
BannerEffects::Choice BannerEffects::read(const Keys& keys) {
    Choice c;
    c.dotMatrix = GameSetting::get(keys.dotMatrix) == 1;
    const int size = GameSetting::get(keys.ledSize);
    c.ledSize = inRange(size, 1, 3) ? size : keys.ledSize.fallback;
    c.glow = GameSetting::get(keys.glow) == 1;
    c.mirror = GameSetting::get(keys.mirror) == 1;
    const int blink = GameSetting::get(keys.blink);
    c.blink = inRange(blink, 0, 2) ? blink : 0;
    return c;
}

// The length of one full blink period; 0 means no blink, and both apply and showBlinkAt test for
// it.
float BannerEffects::blinkSeconds(int blink) {
    if (blink == 1) return kSlowBlinkSeconds;
    if (blink == 2) return kFastBlinkSeconds;
    return 0.f;
}

float BannerEffects::ledsPerFontUnit(int ledSize) {
    // LEDs across one font size: small LEDs draw the text finer.
    switch (ledSize) {
        case 1: return 18.f;
        case 3: return 9.f;
        default: return 13.f;
    }
}

int BannerEffects::pitchFor(int ledSize, float fontPixels) {
    // Rounded to whole pixels. A font 72 pixels high gives 72 / 18 = 4 for small LEDs, 72 / 13 =
    // 5.5, so 6, for middle ones and 72 / 9 = 8 for large ones, each raised to kMinPitch if below
    // it.
    const long p = std::lround(fontPixels / ledsPerFontUnit(ledSize));
    return static_cast<int>(std::max<long>(kMinPitch, p));
}

void BannerEffects::build(stage::Node* screen, const stage::Size& winSize, const Keys& keys) {
    keys_ = keys;
    choice_ = read(keys);
    winSize_ = winSize;
    screen_ = screen;
}

// Only remembers the nodes; nothing changes on the screen until the next apply.
void BannerEffects::attach(stage::Sprite* background, stage::Label* text) {
    background_ = background;
    text_ = text;
}

void BannerEffects::attachPanel(stage::Node* panel) {
    panel_ = panel;
    // The size of the scale without its sign, so that apply can turn the panel either way from the
    // same value however often it runs.
    if (panel_ != nullptr) panelScaleX_ = std::fabs(panel_->getScaleX());
    apply();
}

void BannerEffects::setRest(const stage::Vec2& position, float scaleX, float scaleY) {
    rest_ = position;
    restScaleX_ = scaleX;
    restScaleY_ = scaleY;
}

int BannerEffects::pitch() const {
    if (text_ == nullptr) return kMinPitch;
    // Uses the vertical scale given to setRest, not the node's present one, so scaling the text in
    // an animation does not change the pitch.
    return pitchFor(choice_.ledSize, text_->getSystemFontSize() * std::fabs(restScaleY_));
}

void BannerEffects::showBlinkAt(double seconds) {
    if (holder_ == nullptr) return;
    holder_->stopAllActions();
    blinkRunning_ = -1.f;  // a later choice starts the blink again
    const double period = blinkSeconds(choice_.blink);
    // Each period starts hidden: with a period of 1 s, 2.3 s is hidden (0.3 is below 0.5) and 2.7
    // s is shown. A period of 0 is settled first, since fmod by zero gives no number.
    holder_->setVisible(period <= 0.0 || std::fmod(seconds, period) >= period / 2);
}

float BannerEffects::step() const { return choice_.dotMatrix ? static_cast<float>(pitch()) : 0.f; }

void BannerEffects::refresh(const stage::Color3B& textColour, const stage::Color3B& background) {
    textColour_ = textColour;
    bgColour_ = background;
    apply();
}

// The list holds bare pointers, so it is emptied together with the removal; a sprite may be gone
// once its parent lets go of it.
void BannerEffects::clear(std::vector<stage::Sprite*>& sprites) {
    for (stage::Sprite* s : sprites) s->removeFromParent();
    sprites.clear();
}

void BannerEffects::apply() {
    if (screen_ == nullptr) return;
    // The screen turns about its middle; the panel on it turns back.
    screen_->setScaleX(choice_.mirror ? -1.f : 1.f);
    if (panel_ != nullptr) panel_->setScaleX(choice_.mirror ? -panelScaleX_ : panelScaleX_);

    // The mirror look is not in this test, as the scale of the screen alone does it.
    const bool needHolder = text_ != nullptr && (choice_.dotMatrix || choice_.glow || choice_.blink != 0);
    if (needHolder && holder_ == nullptr) {
        holder_ = stage::Node::create();
        // Below zero in the drawing order, so the holder's content lies behind the text's own
        // glyphs.
        if (holder_ != nullptr) text_->addChild(holder_, -1);
    } else if (!needHolder && holder_ != nullptr) {
        // Nothing left in it: the text node is as it was without the looks.
        holder_->removeFromParent();
        // The children left with the holder, so every pointer to them is dropped too; a later
        // clear would otherwise touch removed sprites. The empty keys equal those that makeLit and
        // makeGlow build while their looks are off, so both return at once.
        holder_ = nullptr;
        twin_ = nullptr;
        lit_.clear();
        glow_.clear();
        litMadeFor_.clear();
        glowMadeFor_.clear();
        blinkRunning_ = -1.f;
    }

    const float seconds = needHolder ? blinkSeconds(choice_.blink) : 0.f;
    // Runs only when the period differs from the running one. Apply is called at every refresh,
    // and starting again each time would break the rhythm of the blink.
    if (holder_ != nullptr && seconds != blinkRunning_) {
        holder_->stopAllActions();
        // The stopped action may have left the holder in its hidden half.
        holder_->setVisible(true);
        if (seconds > 0.f) {
            if (auto* blink = stage::Blink::create(seconds, 1)) holder_->runAction(stage::RepeatForever::create(blink));
        }
        blinkRunning_ = seconds;
    }

    makeGrid();
    // The holder must be settled before this point, as the twin, the LEDs and the glow become its
    // children. The twin is needed only for a blink without LEDs: the glyphs themselves are made
    // transparent and this copy blinks in their place.
    makeTwin(holder_ != nullptr && !choice_.dotMatrix && choice_.blink != 0);
    makeLit();
    makeGlow();
    // The grid picture carries the background colour itself and takes the place of the background
    // sprite.
    if (background_ != nullptr) background_->setVisible(!choice_.dotMatrix);
    if (text_ != nullptr) {
        // The text node draws its glyphs unless the holder shows the text (as LEDs, or blinking).
        stage::Color4B c = text_->getTextColor();
        // With the glow alone the glyphs stay opaque, since the halo only lies behind them.
        c.a = (choice_.dotMatrix || choice_.blink != 0) ? 0 : 255;
        text_->setTextColor(c);
    }
}

void BannerEffects::makeTwin(bool needed) {
    if (!needed) {
        if (twin_ != nullptr) twin_->removeFromParent();
        twin_ = nullptr;
        return;
    }
    if (twin_ == nullptr) {
        twin_ = stage::Label::create();
        if (twin_ == nullptr) return;
        twin_->setAnchorPoint(stage::Vec2(0.f, 0.f));
        twin_->setPosition(0.f, 0.f);
        holder_->addChild(twin_, 0);
    }
    // The same text in the same place: the text node's space is the holder's. Laid out again
    // only when the text changed, not at every pass.
    LedPainter::copyText(*text_, *twin_);
    stage::Color4B c = text_->getTextColor();
    // The text's own alpha may already be 0 from an earlier apply, and copying it would make the
    // twin invisible as well.
    c.a = 255;
    twin_->setTextColor(c);
    twin_->setColor(text_->getColor());
}

void BannerEffects::makeGrid() {
    std::ostringstream key;
    // With the look off the key stays empty, which differs from that of a built grid, so switching
    // off passes the test below once and removes the grid.
    if (choice_.dotMatrix)
        key << pitch() << ' ' << int(bgColour_.r) << ' ' << int(bgColour_.g) << ' ' << int(bgColour_.b);
    if (key.str() == gridMadeFor_) return;
    // Noted before the picture is made, so a failed one is not tried again at every pass, only
    // once the pitch or the colour changes.
    gridMadeFor_ = key.str();
    if (grid_ != nullptr) grid_->removeFromParent();
    grid_ = nullptr;
    if (!choice_.dotMatrix) return;
    const int w = static_cast<int>(std::ceil(winSize_.width)), h = static_cast<int>(std::ceil(winSize_.height));
    grid_ = pictureSprite(LedPainter::unlitPanel(w, h, pitch(), bgColour_));
    if (grid_ == nullptr) return;
    grid_->setPosition(0.f, 0.f);
    screen_->addChild(grid_, -1);  // over the background, under the text
}

void BannerEffects::makeLit() {
    std::ostringstream key;
    if (choice_.dotMatrix && text_ != nullptr) {
        const stage::Size size = text_->getContentSize();
        // The resting place belongs in the key because it decides which LEDs of the fixed grid the
        // text covers. The glow and the background colour belong there because they decide whether
        // the gaps between the LEDs are opaque.
        key << text_->getString() << '\n'
            << text_->getSystemFontSize() << ' ' << size.width << ' ' << size.height << ' ' << rest_.x << ' ' << rest_.y
            << ' ' << restScaleX_ << ' ' << restScaleY_ << ' ' << pitch() << ' ' << int(textColour_.r) << ' '
            << int(textColour_.g) << ' ' << int(textColour_.b) << ' ' << choice_.glow << ' ' << int(bgColour_.r) << ' '
            << int(bgColour_.g) << ' ' << int(bgColour_.b);
    }
    if (key.str() == litMadeFor_) return;
    litMadeFor_ = key.str();
    clear(lit_);
    if (!choice_.dotMatrix || holder_ == nullptr) return;

    const stage::Size size = text_->getContentSize();
    const stage::Vec2 anchor = text_->getAnchorPoint();
    const float sx = restScaleX_, sy = restScaleY_;
    // The scales are divisors further down, so zero must not get past here.
    if (size.width <= 0.f || size.height <= 0.f || sx <= 0.f || sy <= 0.f) return;
    const float p = static_cast<float>(pitch());
    // The text's box at rest (scene pixels), and the LEDs of the grid that cover it.
    const float left = rest_.x - anchor.x * size.width * sx, bottom = rest_.y - anchor.y * size.height * sy;
    // Snapped down to a multiple of the pitch, so the lit LEDs fall exactly on those of the grid,
    // which starts at 0. With a pitch of 6 and left = 100, litLeft is 96; a text 50 wide then ends
    // at 150 and needs (150 - 96) / 6 = 9 columns.
    const float litLeft = std::floor(left / p) * p, litBottom = std::floor(bottom / p) * p;
    const int cols = static_cast<int>(std::ceil((left + size.width * sx - litLeft) / p));
    const int rows = static_cast<int>(std::ceil((bottom + size.height * sy - litBottom) / p));
    if (cols <= 0 || rows <= 0) return;
    // Samples per window pixel. At a pitch of 6 this is 4 / 6, so the text above is drawn 4 * 0.67
    // = 2.7 samples in from the left of a picture 9 * 4 = 36 samples wide.
    const float perPixel = static_cast<float>(kSamplesPerLed) / p;
    const LedPainter::Image text =
        LedPainter::renderText(*text_, sx * perPixel, sy * perPixel, (left - litLeft) * perPixel,
                               (bottom - litBottom) * perPixel, cols * kSamplesPerLed, rows * kSamplesPerLed);
    const LedPainter::Leds leds = LedPainter::sample(text, kSamplesPerLed, textColour_);
    // Counted in whole LEDs, so a cut never goes through one: a pitch of 6 gives 341 LEDs, or 2046
    // pixels, per picture.
    const int piece = std::max(1, static_cast<int>(kPieceWidth / p));
    // Small LEDs are drawn at their size (a picture is only ever magnified: a LED's corners stay clear).
    const int texels = std::min(kTexelsPerLed, pitch());
    for (int c0 = 0; c0 < leds.cols; c0 += piece) {
        const int n = std::min(piece, leds.cols - c0);
        // A piece with nothing lit needs no sprite, as the grid underneath already shows its unlit
        // LEDs.
        if (!leds.anyLit(c0, c0 + n)) continue;
        // Without a glow to show between them, the LEDs are an opaque picture of the panel's
        // part that the text covers: drawn by copying, with nothing to blend.
        stage::Sprite* s = pictureSprite(LedPainter::litDots(leds, c0, n, texels, choice_.glow ? nullptr : &bgColour_));
        if (s == nullptr) continue;
        // In the text's own space: its pixels are (sx, sy) window pixels.
        s->setPosition((litLeft + static_cast<float>(c0) * p - left) / sx, (litBottom - bottom) / sy);
        // A pitch of 16 drawn with 8 texels per LED is magnified by 2; a pitch of 6 uses 6 texels
        // and stays at 1.
        s->setScale(p / static_cast<float>(texels) / sx, p / static_cast<float>(texels) / sy);
        holder_->addChild(s, 1);
        lit_.push_back(s);
    }
}

void BannerEffects::makeGlow() {
    std::ostringstream key;
    if (choice_.glow && text_ != nullptr) {
        const stage::Size size = text_->getContentSize();
        // Unlike the key of the LEDs, this one leaves out the resting position: the halo is placed
        // relative to the text and fits no grid.
        key << text_->getString() << '\n'
            << text_->getSystemFontSize() << ' ' << size.width << ' ' << size.height << ' ' << restScaleX_ << ' '
            << restScaleY_ << ' ' << int(textColour_.r) << ' ' << int(textColour_.g) << ' ' << int(textColour_.b);
    }
    if (key.str() == glowMadeFor_) return;
    glowMadeFor_ = key.str();
    clear(glow_);
    if (!choice_.glow || holder_ == nullptr) return;

    const stage::Size size = text_->getContentSize();
    const float sx = restScaleX_, sy = restScaleY_;
    if (size.width <= 0.f || size.height <= 0.f || sx <= 0.f || sy <= 0.f) return;
    const float g = kGlowScale;
    // For a font of 120 at scale 1 this is 120 * 0.25 * 0.10 = 3 picture pixels. The margin is
    // then 6 on each side, giving the blur room beyond the text, and a text 400 wide needs 100 +
    // 12 = 112 columns.
    const int radius = std::max(2, static_cast<int>(std::lround(text_->getSystemFontSize() * sy * g * kGlowRadius)));
    const int margin = 2 * radius;
    const int w = static_cast<int>(std::ceil(size.width * sx * g)) + 2 * margin;
    const int h = static_cast<int>(std::ceil(size.height * sy * g)) + 2 * margin;
    const LedPainter::Image text = LedPainter::renderText(*text_, sx * g, sy * g, float(margin), float(margin), w, h);
    const LedPainter::Image halo = LedPainter::glow(text, radius, textColour_);
    if (halo.empty()) return;
    // The piece width in the reduced picture: 2048 * 0.25 = 512 columns, which cover 2048 window
    // pixels once enlarged.
    const int piece = std::max(1, static_cast<int>(kPieceWidth * g));
    for (int x0 = 0; x0 < halo.w; x0 += piece) {
        const int n = std::min(piece, halo.w - x0);
        stage::Sprite* s = pictureSprite(columns(halo, x0, n));
        if (s == nullptr) continue;
        // Moved back by the margin, so the blurred text lies right behind the real one: a margin
        // of 6 is 6 / 0.25 = 24 window pixels to the left and down. The scale of 1 / 0.25 = 4
        // undoes the reduction.
        s->setPosition((static_cast<float>(x0 - margin) / g) / sx, (static_cast<float>(-margin) / g) / sy);
        s->setScale(1.f / g / sx, 1.f / g / sy);
        holder_->addChild(s, -1);  // behind the text (and its LEDs)
        glow_.push_back(s);
    }
}

// ---- Controls ------------------------------------------------------------------------------------

void BannerEffects::addControls(OptionPanel& panel, std::function<void()> changed) {
    changed_ = std::move(changed);
    OptionPanel* p = &panel;
    panel.addTitle("game610_title8.png", kLooksRowY);
    // A press that counts (ended, panel shown): the click sound, then the choice.
    auto press = [p](std::function<void()> choose) {
        // The handlers keep the panel's address, and the choices passed in keep this object's, so
        // both must live as long as the buttons can be pressed.
        return [p, choose](stage::Ref*, OptionPanel::TouchEventType type) {
            if (!p->takesPress(type)) return;
            SceneFrame::playClick();
            choose();
        };
    };
    // The choice is read when the press comes, not now, so each press inverts the state of that
    // moment.
    dotMatrixButton_ =
        panel.addTextButton(SceneFrame::getText("game610_looks_dot"), kDotMatrixTag, OptionPanel::optionX(0),
                            kLooksRowY, press([this] { setDotMatrix(!choice_.dotMatrix); }));
    glowButton_ = panel.addTextButton(SceneFrame::getText("game610_looks_glow"), kGlowTag, OptionPanel::optionX(1),
                                      kLooksRowY, press([this] { setGlow(!choice_.glow); }));
    mirrorButton_ =
        panel.addTextButton(SceneFrame::getText("game610_looks_mirror"), kMirrorTag, OptionPanel::optionX(2),
                            kLooksRowY, press([this] { setMirror(!choice_.mirror); }));
    for (int i = 0; i < 3; ++i) {
        const std::string ledTitle = SceneFrame::getText(("game610_led_" + std::to_string(i + 1)).c_str());
        // LED buttons have tags 1 to 3 and blink buttons 0 to 2, so the tags overlap. The handlers
        // rely on the captured i instead.
        ledSizeButtons_[i] = panel.addSmallButton(ledTitle, i + 1, kSideColumnX[i], kLedSizeRowY,
                                                  press([this, i] { setLedSize(i + 1); }));
        const std::string blinkTitle = SceneFrame::getText(("game610_blink_" + std::to_string(i)).c_str());
        blinkButtons_[i] =
            panel.addSmallButton(blinkTitle, i, kSideColumnX[i], kBlinkRowY, press([this, i] { setBlink(i); }));
    }
    showChoiceButtons();
}

void BannerEffects::showChoiceButtons() {
    OptionPanel::showToggle(dotMatrixButton_, choice_.dotMatrix);
    OptionPanel::showToggle(glowButton_, choice_.glow);
    OptionPanel::showToggle(mirrorButton_, choice_.mirror);
    for (int i = 0; i < 3; ++i) {
        // The button of the current choice is disabled, so one of the three is always out of
        // reach: with LED size 2 it is the middle one.
        if (ledSizeButtons_[i] != nullptr) ledSizeButtons_[i]->setEnabled(i + 1 != choice_.ledSize);
        if (blinkButtons_[i] != nullptr) blinkButtons_[i]->setEnabled(i != choice_.blink);
    }
}

// The caller must have changed choice_ already, since apply and showChoiceButtons read it and not
// the stored setting. The callback, which may be unset, runs last, when nodes and buttons already
// show the new state.
void BannerEffects::store(const GameSetting::IntKey& key, int value) {
    GameSetting::set(key, value);
    apply();
    showChoiceButtons();
    if (changed_) changed_();
}

void BannerEffects::storeSwitch(bool& choice, const GameSetting::IntKey& key, bool on) {
    // A reference into choice_, so apply sees the new value. Setting the same value again still
    // saves it and calls the callback.
    choice = on;
    store(key, on ? 1 : 0);
}

void BannerEffects::storeIndex(int& choice, const GameSetting::IntKey& key, int value, int lo, int hi) {
    // A value outside the range is dropped before anything changes or is saved. The limits passed
    // in, 1 to 3 and 0 to 2, are the ones that read accepts.
    if (!inRange(value, lo, hi)) return;
    choice = value;
    store(key, value);
}

void BannerEffects::setDotMatrix(bool on) { storeSwitch(choice_.dotMatrix, keys_.dotMatrix, on); }

void BannerEffects::setLedSize(int size) { storeIndex(choice_.ledSize, keys_.ledSize, size, 1, 3); }

void BannerEffects::setGlow(bool on) { storeSwitch(choice_.glow, keys_.glow, on); }

void BannerEffects::setMirror(bool on) { storeSwitch(choice_.mirror, keys_.mirror, on); }

void BannerEffects::setBlink(int blink) { storeIndex(choice_.blink, keys_.blink, blink, 0, 2); }
