#include "stage/ui/EditBox.h"

#include <algorithm>
#include <cmath>

#include "stage/base/RefPtr.h"
#include "stage/base/Utf8.h"
#include "stage/director/Director.h"
#include "stage/input/Touch.h"
#include "stage/node/Label.h"
#include "stage/render/Font.h"
#include "stage/render/Canvas.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"

namespace stage {
namespace ui {

namespace {
constexpr float kPadding = 8.f;  // text inset from the box's left and right edges

// Whole code points without control characters: NUL and the like are no text. Line breaks (CR LF
// and CR read as LF) and tabs stay when `keepBreaks`; otherwise a line break or tab is a space.
std::string cleanText(const std::string& utf8, bool keepBreaks) {
    const std::string repaired = utf8Repair(utf8);
    std::string out;
    out.reserve(repaired.size());
    for (size_t i = 0; i < repaired.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(repaired[i]);
        if (c == '\r') {
            if (i + 1 < repaired.size() && repaired[i + 1] == '\n') continue;
            out += keepBreaks ? '\n' : ' ';
        } else if (c == '\n' || c == '\t') {
            out += keepBreaks ? char(c) : ' ';
        } else if (c >= 0x20 && c != 0x7F) {
            out += char(c);
        }
    }
    return out;
}

// Whether a code point is drawn as a glyph of its own (as the label lays it out).
bool drawsGlyph(uint32_t cp) {
    return cp != ' ' && cp != '\t' && cp != 0x3000 && cp != '\r' && cp != '\n' && !FontLibrary::isInvisible(cp);
}
}  // namespace

EditBox* EditBox::create(const Size& size, const std::string& backgroundFile) {
    return initAndAutorelease(new EditBox(),
                              [&](EditBox& e) { return e.initWithSizeAndBackgroundSprite(size, backgroundFile); });
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& backgroundFile) {
    if (!Widget::init()) return false;
    backgroundFile_ = backgroundFile;
    if (!backgroundFile.empty()) background_.reset(TextureCache::instance().addImage(backgroundFile));
    Node::setContentSize(size);
    label_ = Label::createWithSystemFont("", fontName_, float(fontSize_));
    label_->setAnchorPoint(Vec2(0.f, 0.5f));
    addChild(label_);
    refreshLabel();
    return true;
}

EditBox::~EditBox() {
    // Freed while still attached (it edited without ever leaving a scene): let go of the input
    // without the delegate calls of endEditing, which would take and drop a reference on an
    // object already being destroyed.
    editing_ = false;
    if (TextInput::instance().current() == this) TextInput::instance().reset();
}

void EditBox::describe(ValueFields& out) const {
    out.emplace_back("text", Value(text_));
    if (!composition_.empty()) out.emplace_back("composition", Value(composition_));
    out.emplace_back("placeholder", Value(placeholder_));
    Widget::describe(out);
}

void EditBox::setText(const std::string& text) {
    // Broken bytes become U+FFFD, so the text is whole code points: what the label shows, what
    // the limit counts and what backspace erases one at a time.
    const std::string clean = utf8Repair(text);
    text_ = maxLength_ > 0 ? clean.substr(0, utf8PrefixBytes(clean, size_t(maxLength_))) : clean;
    refreshLabel();
}

void EditBox::setFontName(const std::string& name) {
    fontName_ = name;
    refreshLabel();
}
void EditBox::setFontSize(int size) {
    fontSize_ = size;
    refreshLabel();
}
void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    refreshLabel();
}
void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}
void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    refreshLabel();
}
void EditBox::setPlaceholderFontSize(int size) {
    placeholderFontSize_ = size;
    refreshLabel();
}
void EditBox::setPlaceholderFontName(const std::string& name) {
    placeholderFontName_ = name;
    refreshLabel();
}

void EditBox::setInputMode(InputMode mode) {
    mode_ = mode;
    refreshLabel();
}

void EditBox::setMaxLength(int length) {
    maxLength_ = length;
    if (maxLength_ > 0 && utf8Length(text_) > size_t(maxLength_)) setText(text_);
}

void EditBox::setEnabled(bool enabled) {
    Widget::setEnabled(enabled);
    if (!enabled) endEditing(false);
}

Rect EditBox::textArea() const {
    return Rect(kPadding, kPadding, std::max(0.f, contentSize_.width - 2.f * kPadding),
                std::max(0.f, contentSize_.height - 2.f * kPadding));
}

void EditBox::refreshLabel() {
    if (!label_) return;
    const bool empty = text_.empty() && composition_.empty();
    const std::string shown = empty ? placeholder_ : text_ + composition_;
    label_->setSystemFontName(empty ? placeholderFontName_ : fontName_);
    label_->setSystemFontSize(float(empty ? placeholderFontSize_ : fontSize_));
    label_->setTextColor(Color4B(empty ? placeholderColor_ : fontColor_, 255));
    const Rect area = textArea();
    if (mode_ == InputMode::ANY) {
        // Any-text boxes wrap at their width from the top down and show the lines that fit whole;
        // while editing, the last lines of a taller text stay in view, moved by whole lines.
        label_->setSingleLine(false);
        label_->setDimensions(Size(std::max(1.f, area.size.width), 0.f));
        label_->setAnchorPoint(Vec2(0.f, 1.f));
        label_->setString(shown);
        const float skip = label_->getLineHeight();
        const size_t fit = skip > 0.f ? size_t((area.size.height + 0.01f) / skip) : 0;
        const size_t lines = label_->getStringNumLines();
        const float over = (editing_ && lines > fit) ? float(lines - fit) * skip : 0.f;
        label_->setPosition(area.getMinX(), area.getMaxY() + over);
        return;
    }
    // Single line: a line break shows as a space.
    label_->setSingleLine(true);
    label_->setDimensions(Size());
    label_->setAnchorPoint(Vec2(0.f, 0.5f));
    label_->setString(shown);
    // While editing, the end of a text wider than the box stays in view, caret included.
    const float caretRoom = editing_ ? std::max(2.f, float(fontSize_) / 16.f) : 0.f;
    float over = editing_ ? std::max(0.f, label_->getContentSize().width + caretRoom - area.size.width) : 0.f;
    label_->setPosition(kPadding - over, contentSize_.height * 0.5f);
}

void EditBox::restartBlink() { blinkStart_ = Director::instance().getTotalTime(); }

bool EditBox::isCaretShown() const {
    if (!editing_) return false;
    const double since = Director::instance().getTotalTime() - blinkStart_;
    return std::fmod(std::max(0.0, since), 2.0 * CARET_BLINK) < CARET_BLINK;
}

// At the end of the text (typing always goes there), as tall as a line of the text's font.
Rect EditBox::getCaretRect() const {
    const float width = std::max(2.f, float(fontSize_) / 16.f);
    if ((!text_.empty() || !composition_.empty()) && label_) {
        const Vec2 end = label_->getEndPosition();
        const Size cs = label_->getContentSize();
        const Vec2 a = label_->getAnchorPoint();
        const Vec2 origin = label_->getPosition() - Vec2(a.x * cs.width, a.y * cs.height);
        const float asc = label_->getAscent(), desc = label_->getDescent();
        return Rect(origin.x + end.x, origin.y + end.y - desc, width, asc + desc);
    }
    // Empty: where the first character will go, in the text's font (the placeholder may differ).
    auto& fonts = FontLibrary::instance();
    const int id = fonts.resolve(fontName_);
    const FontMetrics m = (id >= 0 && fontSize_ > 0) ? fonts.metrics(id, float(fontSize_)) : FontMetrics{};
    const Rect area = textArea();
    const float top = mode_ == InputMode::ANY ? area.getMaxY() : contentSize_.height * 0.5f + m.lineSkip * 0.5f;
    const float baseline = top - m.ascent;
    return Rect(area.getMinX(), baseline - m.descent, width, m.ascent + m.descent);
}

void EditBox::openKeyboard() {
    // Only a box on the running scene edits: one that is not there (or a handler just removed)
    // would hold the input with nothing to end its edit.
    if (editing_ || !enabled_ || !isRunning()) return;
    const RefPtr<EditBox> self(this);  // the delegate may remove (and so free) this box
    TextInput::instance().attach(this);
    editing_ = true;
    restartBlink();
    refreshLabel();
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() { endEditing(false); }

void EditBox::endEditing(bool returned) {
    if (!editing_) return;
    const RefPtr<EditBox> self(this);  // the first delegate call may free this box
    editing_ = false;
    composition_.clear();
    TextInput::instance().detach(this);
    refreshLabel();
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    if (returned && delegate_) delegate_->editBoxReturn(this);
}

void EditBox::detachedFromInput() { endEditing(false); }

void EditBox::insertText(const std::string& utf8) {
    if (!editing_ || utf8.empty()) return;
    // What the input method typed takes the place of what it composed.
    const bool composed = !composition_.empty();
    composition_.clear();
    // Each call is repaired on its own: a sequence cut between two calls never joins up.
    std::string piece = utf8Repair(utf8);
    bool thenReturn = false;
    if (mode_ == InputMode::SINGLE_LINE) {
        // One line only: a line break in the typed text acts as the return key.
        size_t nl = piece.find_first_of("\r\n");
        if (nl != std::string::npos) {
            piece.resize(nl);
            thenReturn = true;
        }
    }
    if (maxLength_ > 0) {
        size_t have = utf8Length(text_);
        size_t room = have >= size_t(maxLength_) ? 0 : size_t(maxLength_) - have;
        piece.resize(utf8PrefixBytes(piece, room));
    }
    const RefPtr<EditBox> self(this);  // the delegate may free this box before the return key
    if (!piece.empty()) {
        text_ += piece;
        restartBlink();
        refreshLabel();
        if (delegate_) delegate_->editBoxTextChanged(this, text_);
    } else if (composed) {
        refreshLabel();
    }
    if (thenReturn) insertReturn();
}

void EditBox::pasteText(const std::string& utf8) {
    if (!editing_) return;
    // As typed, in one piece: the limit cuts it, a single-line box takes its first line and a
    // line break in it ends the edit as the return key does.
    const std::string clean = cleanText(utf8, true);
    if (!clean.empty()) insertText(clean);
}

void EditBox::setComposition(const std::string& utf8) {
    if (!editing_) return;
    std::string clean = cleanText(utf8, false);
    clean.resize(utf8PrefixBytes(clean, MAX_COMPOSITION));
    if (clean == composition_) return;
    composition_ = std::move(clean);
    restartBlink();
    refreshLabel();
}

std::vector<Rect> EditBox::getCompositionUnderline() const {
    std::vector<Rect> out;
    if (composition_.empty() || !label_) return out;
    // The composed text is the end of the label's text: its glyphs are the label's last ones.
    size_t count = 0;
    for (uint32_t cp : utf8Decode(composition_))
        if (drawsGlyph(cp)) ++count;
    const std::vector<PlacedGlyph>& glyphs = label_->getGlyphs();
    if (count == 0 || count > glyphs.size()) return out;
    const Size cs = label_->getContentSize();
    const Vec2 a = label_->getAnchorPoint();
    const Vec2 origin = label_->getPosition() - Vec2(a.x * cs.width, a.y * cs.height);
    const float thickness = std::max(1.f, float(fontSize_) / 16.f);
    const float below = std::max(thickness, label_->getDescent() * 0.4f);
    for (size_t i = glyphs.size() - count; i < glyphs.size(); ++i) {
        const PlacedGlyph& g = glyphs[i];
        const float x = origin.x + g.x, y = origin.y + g.baseline - below - thickness;
        if (!out.empty() && std::fabs(out.back().origin.y - y) < 0.01f) {
            out.back().size.width = std::max(out.back().size.width, x + g.advance - out.back().origin.x);
            continue;
        }
        out.push_back(Rect(x, y, g.advance, thickness));
    }
    return out;
}

bool EditBox::caretRectInScene(Rect& out) const {
    if (!editing_) return false;
    out = getNodeToWorldTransform().applyRect(getCaretRect());
    return true;
}

void EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    text_.erase(utf8PrefixBytes(text_, utf8Length(text_) - 1));
    const RefPtr<EditBox> self(this);  // the delegate reads text_ while it may free this box
    restartBlink();
    refreshLabel();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::insertReturn() {
    if (!editing_) return;
    if (mode_ == InputMode::SINGLE_LINE) {
        endEditing(true);
        return;
    }
    insertText("\n");
}

bool EditBox::onTouchBegan(Touch* touch, Event* event) {
    Vec2 p = touch->getLocation();
    if (editing_ && !(hitTest(p) && isInsideClippingAncestors(p))) {
        endEditing(false);  // a tap elsewhere; the touch goes on to whoever is below
        return false;
    }
    return Widget::onTouchBegan(touch, event);
}

void EditBox::onTouchEnded(Touch* touch, Event* event) {
    if (!tracking_) return;
    Vec2 p = touch->getLocation();
    // A press that a scrolling parent took over (a drag in a list) is no tap.
    bool inside = !pressCancelled_ && hitTest(p) && isInsideClippingAncestors(p) && isTouchable();
    const RefPtr<EditBox> self(this);  // the touch handler may free this box before the keyboard opens
    Widget::onTouchEnded(touch, event);
    if (inside) openKeyboard();
}

void EditBox::onExit() {
    // Leaving the scene stops editing without telling the delegate, which is leaving too.
    if (editing_) {
        editing_ = false;
        composition_.clear();
        TextInput::instance().detach(this);
    }
    Widget::onExit();
}

void EditBox::visit(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) {
    if (!visible_) return;
    AffineTransform world = parentWorld.concat(getNodeToParentTransform());
    queue.pushClip(world, Rect(0, 0, contentSize_.width, contentSize_.height));
    // An any-text box shows whole lines: what scrolled out goes at the padding, not the edge.
    const bool lines = mode_ == InputMode::ANY;
    if (lines) queue.pushClip(world, textArea());
    Widget::visit(queue, parentWorld, parentOpacity);
    if (isCaretShown()) {
        const float opacity = std::clamp(parentOpacity * float(opacity_) / 255.f, 0.f, 1.f);
        const uint8_t a = uint8_t(std::lround(opacity * 255.f));
        if (a > 0) queue.fillRect(world, getCaretRect(), Color4B(fontColor_, a));
    }
    if (editing_ && !composition_.empty()) {
        const float opacity = std::clamp(parentOpacity * float(opacity_) / 255.f, 0.f, 1.f);
        const uint8_t a = uint8_t(std::lround(opacity * 255.f));
        if (a > 0)
            for (const Rect& r : getCompositionUnderline()) queue.fillRect(world, r, Color4B(fontColor_, a));
    }
    if (lines) queue.popClip();
    queue.popClip();
}

void EditBox::draw(Canvas& queue, const AffineTransform& world, float opacity) {
    if (!background_ || background_->isEmpty()) return;
    uint8_t a = uint8_t(std::lround(std::clamp(opacity, 0.f, 1.f) * 255.f));
    queue.drawTexture(background_.get(),
                      Rect(0, 0, float(background_->getPixelsWide()), float(background_->getPixelsHigh())), world,
                      Rect(0, 0, contentSize_.width, contentSize_.height), Color4B(color_, a));
}

}  // namespace ui
}  // namespace stage
