#include "stage/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "stage/base/RefPtr.h"
#include "stage/director/Director.h"
#include "stage/input/Touch.h"
#include "stage/render/Canvas.h"

namespace stage {
namespace ui {

namespace {
constexpr float kDeceleration = 4.f;     // inertia: velocity falls by e^-4 per second
constexpr float kOverscrollDrag = 0.5f;  // a drag past the end moves half as far
constexpr float kSpringRate = 12.f;      // bounce back: the gap closes by e^-12 per second
constexpr float kStopSpeed = 5.f;        // units per second below which inertia stops
constexpr float kSpeedWindow = 0.1f;     // the finger's speed: its travel over this many seconds

// Whether `node` is `ancestor` or lies below it.
bool within(const Node* node, const Node* ancestor) {
    for (; node; node = node->getParent())
        if (node == ancestor) return true;
    return false;
}
}  // namespace

ListView* ListView::create() { return initAndAutorelease(new ListView()); }

ListView::~ListView() = default;

bool ListView::init() {
    if (!Widget::init()) return false;
    anchor_ = Vec2(0.f, 0.f);
    inner_ = Layout::create();
    inner_->setAnchorPoint(Vec2(0.f, 0.f));
    addChild(inner_);
    return true;
}

void ListView::onEnter() {
    Widget::onEnter();
    scheduleUpdate();
}

void ListView::setDirection(Direction d) {
    direction_ = d;
    doLayout();
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    doLayout();
}

void ListView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    doLayout();
}

void ListView::pushBackCustomItem(Widget* item) {
    if (!item || source_) return;
    items_.emplace_back(item);
    inner_->addChild(item);
    doLayout();
}

void ListView::removeAllItems() {
    inner_->removeAllChildren();
    // A touch in progress: a child widget that had it has left with its item (the items are
    // still held here, so it can be asked), and the list hears no more of that touch, so it ends
    // now instead of leaving the list dragging for ever. The list's own touch goes on scrolling,
    // but selects nothing: the item it began on is gone.
    if (touching_ && pressedChild_ && !pressedChild_->isRunning()) {
        touching_ = false;
        dragging_ = false;
        velocity_ = 0.f;
        resetDrag();
        pressedChild_ = nullptr;
    }
    touchItem_ = -1;
    items_.clear();
    made_.clear();
    spare_.clear();
    source_ = false;
    count_ = 0;
    make_ = nullptr;
    bind_ = nullptr;
    selected_ = -1;
    doLayout();
}

std::vector<Widget*> ListView::getItems() const {
    std::vector<Widget*> items;
    if (source_) {
        items.assign(size_t(count_), nullptr);
        for (const auto& [index, item] : made_) items[size_t(index)] = item.get();
        return items;
    }
    items.reserve(items_.size());
    for (const RefPtr<Widget>& item : items_) items.push_back(item.get());
    return items;
}

Widget* ListView::getItem(int index) const {
    if (source_) {
        auto found = made_.find(index);
        return found != made_.end() ? found->second.get() : nullptr;
    }
    return (index >= 0 && size_t(index) < items_.size()) ? items_[size_t(index)].get() : nullptr;
}

int ListView::getItemCount() const { return source_ ? count_ : int(items_.size()); }

size_t ListView::madeItemCount() const { return source_ ? made_.size() : items_.size(); }

void ListView::setItemSource(int count, const Size& itemSize, ItemMaker make, ItemBinder bind) {
    removeAllItems();
    source_ = true;
    count_ = std::max(0, count);
    itemSize_ = itemSize;
    make_ = std::move(make);
    bind_ = std::move(bind);
    doLayout();  // lays out the items made for the view at this offset
    setOffset(direction_ == Direction::VERTICAL ? minOffset() : maxOffset());  // and again if it moves
}

void ListView::setItemCount(int count) {
    if (!source_) return;
    count_ = std::max(0, count);
    // Nodes past the new end go; the others show what their index holds now.
    for (auto it = made_.begin(); it != made_.end();) {
        if (it->first < count_) {
            ++it;
            continue;
        }
        const RefPtr<Widget> held = it->second;
        it = made_.erase(it);
        if (inner_) inner_->removeChild(held.get(), false);
        spare_.push_back(held);
    }
    refreshItems();
    // The place stays: the same distance from the first item's end.
    const float gap = offset() - (direction_ == Direction::VERTICAL ? minOffset() : maxOffset());
    doLayout();
    if (!touching_ && !autoScrolling_) {
        const float start = direction_ == Direction::VERTICAL ? minOffset() : maxOffset();
        setOffset(std::clamp(start + gap, minOffset(), maxOffset()));
    }
}

void ListView::refreshItems() {
    if (!source_ || !bind_) return;
    const auto made = made_;  // bind may call back into the list
    for (const auto& [index, item] : made) bind_(item.get(), index);
}

Vec2 ListView::sourceItemPosition(int index, const Widget* item) const {
    const Size in = getInnerContainerSize();
    const Size& cs = item->getContentSize();
    const float w = cs.width * std::fabs(item->getScaleX()), h = cs.height * std::fabs(item->getScaleY());
    const Vec2& a = item->getAnchorPoint();
    const float step = (direction_ == Direction::VERTICAL ? itemSize_.height : itemSize_.width) + margin_;
    const float cursor = float(double(index) * double(step));
    if (direction_ == Direction::VERTICAL) return Vec2(a.x * w, in.height - cursor - h + a.y * h);
    return Vec2(cursor + a.x * w, (in.height - h) * 0.5f + a.y * h);
}

Rect ListView::sourceItemBox(int index) const {
    if (Widget* item = getItem(index)) return item->getBoundingBox();
    const Size in = getInnerContainerSize();
    const bool vertical = direction_ == Direction::VERTICAL;
    const float ext = vertical ? itemSize_.height : itemSize_.width;
    const float cursor = float(double(index) * double(ext + margin_));
    if (vertical) return Rect(0.f, in.height - cursor - ext, itemSize_.width, ext);
    return Rect(cursor, (in.height - itemSize_.height) * 0.5f, ext, itemSize_.height);
}

// The items whose boxes meet the list's rectangle, and kSpareItems more on either side, have
// nodes; the node of an item that left that range is handed to one that came in.
void ListView::updateMadeItems() {
    if (!source_ || !inner_) return;
    const bool vertical = direction_ == Direction::VERTICAL;
    const float ext = vertical ? itemSize_.height : itemSize_.width;
    const double step = double(ext) + double(margin_);
    int first = 0, last = -1;
    if (count_ > 0 && ext > 0.f && step > 0.0) {
        const double o = offset(), inLen = vertical ? getInnerContainerSize().height : getInnerContainerSize().width;
        const double view = vertical ? contentSize_.height : contentSize_.width;
        // Along the inner container from its first item's end: what the list's rectangle shows.
        const double from = vertical ? inLen + o - view : -o;
        const double to = from + view;
        // Item i covers [i * step, i * step + ext] along it.
        const double lo = std::floor((from - ext) / step) + 1.0, hi = std::ceil(to / step) - 1.0;
        first = int(std::clamp(lo - kSpareItems, 0.0, double(count_ - 1)));
        last = int(std::clamp(hi + kSpareItems, -1.0, double(count_ - 1)));
    }
    for (auto it = made_.begin(); it != made_.end();) {
        const bool keep = (it->first >= first && it->first <= last) ||
                          (touching_ && pressedChild_ && within(pressedChild_, it->second.get()));
        if (keep) {
            ++it;
            continue;
        }
        const RefPtr<Widget> held = it->second;
        it = made_.erase(it);
        inner_->removeChild(held.get(), false);
        spare_.push_back(held);
    }
    for (int i = first; i <= last; ++i) {
        if (made_.count(i)) continue;
        RefPtr<Widget> item;
        if (!spare_.empty()) {
            item = std::move(spare_.back());
            spare_.pop_back();
        } else {
            Widget* fresh = make_ ? make_() : nullptr;
            if (fresh == nullptr) break;
            item = RefPtr<Widget>(fresh);
        }
        made_.emplace(i, item);
        if (bind_) bind_(item.get(), i);
        item->setPosition(sourceItemPosition(i, item.get()));
        if (item->getParent() == nullptr) inner_->addChild(item.get());
    }
}

// Vertical: items from the top down, at the left edge. Horizontal: from the left, centred
// vertically.
void ListView::doLayout() {
    if (!inner_) return;
    const Size view = contentSize_;
    float total = 0.f;
    if (source_ && count_ > 0) {
        const float ext = direction_ == Direction::VERTICAL ? itemSize_.height : itemSize_.width;
        total = float(double(count_) * double(ext) + double(count_ - 1) * double(margin_));
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        const Size& cs = items_[i]->getContentSize();
        total += direction_ == Direction::VERTICAL ? cs.height * std::fabs(items_[i]->getScaleY())
                                                   : cs.width * std::fabs(items_[i]->getScaleX());
        if (i > 0) total += margin_;
    }
    float oldStartGap = offset() - (direction_ == Direction::VERTICAL ? minOffset() : maxOffset());
    Size inner = direction_ == Direction::VERTICAL ? Size(view.width, std::max(view.height, total))
                                                   : Size(std::max(view.width, total), view.height);
    inner_->setContentSize(inner);
    float cursor = direction_ == Direction::VERTICAL ? inner.height : 0.f;
    for (const RefPtr<Widget>& item : items_) {
        const Size& cs = item->getContentSize();
        float w = cs.width * std::fabs(item->getScaleX()), h = cs.height * std::fabs(item->getScaleY());
        const Vec2& a = item->getAnchorPoint();
        if (direction_ == Direction::VERTICAL) {
            item->setPosition(a.x * w, cursor - h + a.y * h);
            cursor -= h + margin_;
        } else {
            item->setPosition(cursor + a.x * w, (inner.height - h) * 0.5f + a.y * h);
            cursor += w + margin_;
        }
    }
    for (const auto& [index, item] : made_) item->setPosition(sourceItemPosition(index, item.get()));
    // Keep the distance from the first item's end; a fresh list starts at its first item.
    if (!touching_ && !autoScrolling_) oldStartGap = 0.f;
    float start = direction_ == Direction::VERTICAL ? minOffset() : maxOffset();
    Vec2 p = inner_->getPosition();
    if (direction_ == Direction::VERTICAL)
        p.x = 0.f;
    else
        p.y = 0.f;
    inner_->setPosition(p);
    setOffset(std::clamp(start + oldStartGap, minOffset(), maxOffset()));
    updateMadeItems();
}

Size ListView::getInnerContainerSize() const { return inner_ ? inner_->getContentSize() : Size(); }
Vec2 ListView::getInnerContainerPosition() const { return inner_ ? inner_->getPosition() : Vec2(); }
void ListView::setInnerContainerPosition(const Vec2& p) {
    if (inner_) inner_->setPosition(p);
}

float ListView::minOffset() const {
    Size in = getInnerContainerSize();
    return direction_ == Direction::VERTICAL ? std::min(0.f, contentSize_.height - in.height)
                                             : std::min(0.f, contentSize_.width - in.width);
}
float ListView::maxOffset() const { return 0.f; }
float ListView::offset() const { return inner_ ? axis(inner_->getPosition()) : 0.f; }
void ListView::setOffset(float o) {
    if (!inner_) return;
    Vec2 p = inner_->getPosition();
    if (direction_ == Direction::VERTICAL)
        p.y = o;
    else
        p.x = o;
    if (p == inner_->getPosition()) return;
    inner_->setPosition(p);
    updateMadeItems();
    scrollEvent(ScrollEventType::CONTAINER_MOVED);
}

void ListView::scrollEvent(ScrollEventType e) {
    if (!scrollCallback_) return;
    auto cb = scrollCallback_;
    cb(this, int(e));
}

void ListView::jumpToItem(int index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    if (index < 0 || index >= getItemCount()) return;
    doLayout();
    const Rect box = source_ ? sourceItemBox(index) : items_[size_t(index)]->getBoundingBox();  // inner space
    Vec2 itemPoint(box.getMinX() + itemAnchorPoint.x * box.size.width,
                   box.getMinY() + itemAnchorPoint.y * box.size.height);
    Vec2 target(positionRatioInView.x * contentSize_.width, positionRatioInView.y * contentSize_.height);
    autoScrolling_ = false;
    velocity_ = 0.f;
    // A bouncing list may stand past its ends (the first drag brings it back within them), so
    // every item, the first and the last included, can be put where asked.
    const float o = axis(target) - axis(itemPoint);
    setOffset(bounce_ ? o : std::clamp(o, minOffset(), maxOffset()));
}

float ListView::getScrolledDistance() const {
    const float o = std::clamp(offset(), minOffset(), maxOffset());
    return direction_ == Direction::VERTICAL ? o - minOffset() : maxOffset() - o;
}

void ListView::setScrolledDistance(float distance) {
    if (!std::isfinite(distance)) return;
    autoScrolling_ = false;
    velocity_ = 0.f;
    const float o = direction_ == Direction::VERTICAL ? minOffset() + distance : maxOffset() - distance;
    setOffset(std::clamp(o, minOffset(), maxOffset()));
}

void ListView::jumpToTop() {
    if (direction_ == Direction::VERTICAL) setOffset(minOffset());
}
void ListView::jumpToBottom() {
    if (direction_ == Direction::VERTICAL) setOffset(maxOffset());
}
void ListView::jumpToLeft() {
    if (direction_ == Direction::HORIZONTAL) setOffset(maxOffset());
}
void ListView::jumpToRight() {
    if (direction_ == Direction::HORIZONTAL) setOffset(minOffset());
}

int ListView::itemIndexFor(Widget* w) const {
    for (Node* n = w; n; n = n->getParent()) {
        if (n->getParent() == inner_) {
            for (const auto& [index, item] : made_)
                if (item.get() == n) return index;
            for (size_t i = 0; i < items_.size(); ++i)
                if (items_[i].get() == n) return int(i);
            return -1;
        }
    }
    return -1;
}

int ListView::itemIndexAt(const Vec2& world) const {
    for (const auto& [index, item] : made_)
        if (item->hitTest(world)) return index;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->hitTest(world)) return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Touches: the list's own (on empty parts of it) and those of its items' widgets.

bool ListView::onTouchBegan(Touch* touch, Event* /*event*/) {
    Vec2 p = touch->getLocation();
    if (!isTouchable() || !hitTest(p) || !isInsideClippingAncestors(p)) return false;
    const RefPtr<ListView> self(this);
    tracking_ = true;
    handleBegan(p, nullptr);
    return true;
}

// The item and scroll listeners may remove the list: each step holds a reference.
void ListView::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!tracking_) return;
    const RefPtr<ListView> self(this);
    handleMoved(touch->getLocation(), touch->getPreviousLocation());
}

void ListView::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (!tracking_) return;
    tracking_ = false;
    const RefPtr<ListView> self(this);
    handleEnded(touch->getLocation());
}

void ListView::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    if (!tracking_) return;
    tracking_ = false;
    touchItem_ = -1;  // no selection from a cancelled touch
    const RefPtr<ListView> self(this);
    handleEnded(Vec2());
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    switch (event) {
        case TouchEventType::BEGAN: handleBegan(touch->getLocation(), sender); break;
        case TouchEventType::MOVED: handleMoved(touch->getLocation(), touch->getPreviousLocation()); break;
        case TouchEventType::ENDED: handleEnded(touch->getLocation()); break;
        case TouchEventType::CANCELED:
            touchItem_ = -1;
            handleEnded(touch->getLocation());
            break;
    }
}

void ListView::handleBegan(const Vec2& world, Widget* sender) {
    // A finger on a moving list stops it, and that is all the touch does unless it drags on.
    stopTouch_ =
        autoScrolling_ && (std::fabs(velocity_) >= kStopSpeed || offset() > maxOffset() || offset() < minOffset());
    touching_ = true;
    dragging_ = false;
    autoScrolling_ = false;
    velocity_ = 0.f;
    resetDrag();
    pressedChild_ = sender;
    touchStart_ = world;
    touchItem_ = sender ? itemIndexFor(sender) : itemIndexAt(world);
    if (stopTouch_) {
        touchItem_ = -1;
        if (sender) sender->cancelPress();
        // Back inside the ends if it was bouncing: it stops where it is, not past the end.
        if (offset() > maxOffset() || offset() < minOffset()) autoScrolling_ = true;
        return;
    }
    if (touchItem_ >= 0) {
        selected_ = touchItem_;
        if (itemCallback_) {
            auto cb = itemCallback_;
            cb(this, EventType::ON_SELECTED_ITEM_START);
        }
    }
}

void ListView::handleMoved(const Vec2& world, const Vec2& previous) {
    if (!touching_) return;
    Vec2 a = convertToNodeSpace(world), b = convertToNodeSpace(previous), s = convertToNodeSpace(touchStart_);
    if (!dragging_) {
        // The threshold is in scene units: a list scaled up on a large screen (the design space
        // mapped onto the window) must not need a longer drag than a small one.
        const AffineTransform w = getNodeToWorldTransform();
        const float unit = direction_ == Direction::VERTICAL ? std::hypot(w.c, w.d) : std::hypot(w.a, w.b);
        if (std::fabs(axis(a) - axis(s)) * unit <= DRAG_THRESHOLD) return;
        dragging_ = true;
        if (pressedChild_) pressedChild_->cancelPress();
        scrollEvent(ScrollEventType::SCROLLING_BEGAN);
        b = s;  // the part of the move within the threshold scrolls too
    }
    float delta = axis(a) - axis(b);
    float o = offset();
    if (o + delta > maxOffset() || o + delta < minOffset()) {
        if (!bounce_) {
            delta = std::clamp(o + delta, minOffset(), maxOffset()) - o;
        } else {
            delta *= kOverscrollDrag;
        }
    }
    dragTravel_ += delta;
    setOffset(o + delta);
    scrollEvent(ScrollEventType::SCROLLING);
}

bool ListView::scrollByWheel(const Vec2& drag) {
    if (!inner_ || touching_ || !std::isfinite(drag.x) || !std::isfinite(drag.y)) return false;
    if (minOffset() >= maxOffset()) return false;  // everything fits: nothing to scroll
    Vec2 d = drag;
    if (direction_ == Direction::HORIZONTAL && d.x == 0.f) d.x = -d.y;
    const Vec2 at = convertToWorldSpace(Vec2());
    const float delta = axis(convertToNodeSpace(at + d)) - axis(convertToNodeSpace(at));
    const RefPtr<ListView> self(this);  // a scroll listener may remove the list
    autoScrolling_ = false;
    velocity_ = 0.f;
    const float o = offset();
    setOffset(std::clamp(std::clamp(o, minOffset(), maxOffset()) + delta, minOffset(), maxOffset()));
    scrollEvent(ScrollEventType::SCROLLING);
    return true;
}

void ListView::handleEnded(const Vec2& /*world*/) {
    if (!touching_) return;
    touching_ = false;
    pressedChild_ = nullptr;
    if (!dragging_) {
        if (touchItem_ >= 0 && itemCallback_) {
            selected_ = touchItem_;
            auto cb = itemCallback_;
            cb(this, EventType::ON_SELECTED_ITEM_END);
        }
        touchItem_ = -1;
        return;
    }
    dragging_ = false;
    touchItem_ = -1;
    velocity_ = dragSpeed();
    autoScrolling_ = true;  // inertia with the finger's last speed, then back inside the ends
    updateMadeItems();      // a node kept for the touch may go now
    scrollEvent(ScrollEventType::SCROLLING_ENDED);
}

void ListView::resetDrag() {
    dragTravel_ = 0.f;
    dragSamples_.clear();
    dragSamples_.emplace_back(clock_, 0.f);
}

float ListView::dragSpeed() const {
    // The oldest sample kept is the last one at least the window old (or the drag's start).
    if (dragSamples_.empty()) return 0.f;
    const auto& [since, travel] = dragSamples_.front();
    const double span = clock_ - since;
    return span > 1e-6 ? static_cast<float>(double(dragTravel_ - travel) / span) : 0.f;
}

void ListView::update(float dt) {
    clock_ += dt;
    if (dt <= 0.f) return;
    if (dragging_) {
        dragSamples_.emplace_back(clock_, dragTravel_);
        while (dragSamples_.size() > 2 && dragSamples_[1].first <= clock_ - double(kSpeedWindow) + 1e-9)
            dragSamples_.pop_front();
        velocity_ = dragSpeed();
        return;
    }
    if (!autoScrolling_) return;
    float o = offset();
    const float lo = minOffset(), hi = maxOffset();
    if (o > hi || o < lo) {
        float bound = o > hi ? hi : lo;
        if (velocity_ != 0.f && (bound - o) * velocity_ < 0.f) {
            // Running away from the end: brake hard (the way the braked speed covers in dt).
            const float brake = kSpringRate * 2.f, fall = std::exp(-dt * brake);
            const float way = velocity_ * (1.f - fall) / brake;
            velocity_ *= fall;
            if (std::fabs(velocity_) < kStopSpeed) velocity_ = 0.f;
            setOffset(o + way);
            return;
        }
        velocity_ = 0.f;
        float next = bound + (o - bound) * std::exp(-dt * kSpringRate);
        if (std::fabs(next - bound) < 0.5f) {
            next = bound;
            autoScrolling_ = false;
        }
        setOffset(next);
        if (!autoScrolling_) {
            bool vertical = direction_ == Direction::VERTICAL;
            scrollEvent(bound == hi ? (vertical ? ScrollEventType::BOUNCE_BOTTOM : ScrollEventType::BOUNCE_LEFT)
                                    : (vertical ? ScrollEventType::BOUNCE_TOP : ScrollEventType::BOUNCE_RIGHT));
            scrollEvent(ScrollEventType::AUTOSCROLL_ENDED);
        }
        return;
    }
    if (std::fabs(velocity_) < kStopSpeed) {
        velocity_ = 0.f;
        autoScrolling_ = false;
        scrollEvent(ScrollEventType::AUTOSCROLL_ENDED);
        return;
    }
    // The way a speed falling by e^-kDeceleration a second covers in dt, whatever dt is.
    const float fall = std::exp(-dt * kDeceleration);
    float next = o + velocity_ * (1.f - fall) / kDeceleration;
    velocity_ *= fall;
    if (!bounce_ && (next > hi || next < lo)) {
        next = std::clamp(next, lo, hi);
        velocity_ = 0.f;
        autoScrolling_ = false;
        bool vertical = direction_ == Direction::VERTICAL;
        scrollEvent(next == hi ? (vertical ? ScrollEventType::SCROLL_TO_BOTTOM : ScrollEventType::SCROLL_TO_LEFT)
                               : (vertical ? ScrollEventType::SCROLL_TO_TOP : ScrollEventType::SCROLL_TO_RIGHT));
    }
    setOffset(next);
}

bool ListView::isScrollBarShown() const {
    if (!scrollBar_ || !inner_) return false;
    const float o = offset();
    return minOffset() < 0.f || o > maxOffset() + 0.01f || o < minOffset() - 0.01f;
}

Rect ListView::shownRect() const {
    const Rect own(0, 0, contentSize_.width, contentSize_.height);
    const Director* director = &Director::instance();
    if (director == nullptr || getParent() == nullptr) return own;
    const Size win = director->getWinSize();
    if (win.width <= 0.f || win.height <= 0.f) return own;
    const Vec2 a = convertToNodeSpace(Vec2(0.f, 0.f)), b = convertToNodeSpace(Vec2(win.width, win.height));
    const float x0 = std::max(own.getMinX(), std::min(a.x, b.x)), x1 = std::min(own.getMaxX(), std::max(a.x, b.x));
    const float y0 = std::max(own.getMinY(), std::min(a.y, b.y)), y1 = std::min(own.getMaxY(), std::max(a.y, b.y));
    if (x1 <= x0 || y1 <= y0) return own;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Along the far edge (the right one of a vertical list, the bottom of a horizontal one), as long
// as the share of the items in view, shorter while the list is pulled past an end. The edges are
// those of the part of the list inside the window: a list that reaches past the window's edge
// still shows its whole bar.
Rect ListView::getScrollBarRect() const {
    const bool vertical = direction_ == Direction::VERTICAL;
    const Rect shown = shownRect();
    const float viewLen = vertical ? contentSize_.height : contentSize_.width;
    const float shownLen = vertical ? shown.size.height : shown.size.width;
    const float innerLen = std::max(viewLen, vertical ? getInnerContainerSize().height : getInnerContainerSize().width);
    const float inset = vertical ? scrollBarCorner_.y : scrollBarCorner_.x;
    const float track = std::max(0.f, shownLen - 2.f * inset);
    const float lo = minOffset(), hi = maxOffset(), o = offset();
    const float past = o > hi ? o - hi : o < lo ? lo - o : 0.f;
    const float minLen = std::min(track, 3.f * SCROLL_BAR_WIDTH);
    float len = innerLen > 0.f ? track * viewLen / innerLen : track;
    len = std::clamp(len - past, minLen, track);
    // 0 at the first item's end, 1 at the last item's.
    float along = hi > lo ? (std::clamp(o, lo, hi) - lo) / (hi - lo) : 0.f;
    if (!vertical) along = 1.f - along;  // horizontal: the first item is at the left, offset 0
    if (o > hi) along = vertical ? 1.f : 0.f;
    if (o < lo) along = vertical ? 0.f : 1.f;
    if (vertical) {
        const float x = shown.getMaxX() - scrollBarCorner_.x - SCROLL_BAR_WIDTH * 0.5f;
        const float top = shown.getMaxY() - inset - along * (track - len);
        return Rect(x, top - len, SCROLL_BAR_WIDTH, len);
    }
    const float y = shown.getMinY() + scrollBarCorner_.y - SCROLL_BAR_WIDTH * 0.5f;
    return Rect(shown.getMinX() + inset + along * (track - len), y, len, SCROLL_BAR_WIDTH);
}

void ListView::visit(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) {
    if (!visible_) return;
    AffineTransform world = parentWorld.concat(getNodeToParentTransform());
    queue.pushClip(world, Rect(0, 0, contentSize_.width, contentSize_.height));
    Widget::visit(queue, parentWorld, parentOpacity);
    if (isScrollBarShown()) {
        const float opacity = std::clamp(parentOpacity * float(opacity_) / 255.f, 0.f, 1.f);
        const uint8_t a = uint8_t(std::lround(opacity * 150.f));
        if (a > 0) queue.fillRect(world, getScrollBarRect(), Color4B(60, 60, 60, a));
    }
    queue.popClip();
}

}  // namespace ui
}  // namespace stage
