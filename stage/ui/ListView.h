#pragma once
// A scrolling list of widgets, clipped to its rectangle. Vertical lists put the first item at
// the top, horizontal ones at the left. Dragging scrolls with inertia and bounces back at the ends
// (time-based, advanced by update(dt) every frame).
//
// Item events: ON_SELECTED_ITEM_START when a touch on an item begins, ON_SELECTED_ITEM_END when it
// ends without having scrolled. A touch that begins on a button inside an item presses the
// button too; once the finger moves beyond the drag threshold the list scrolls and the button's
// press is cancelled. A touch that lands while the list is still moving (inertia or bounce) only
// stops it: it presses no button and selects no item, though it may go on to drag.
//
// The scroll bar (on by default) is drawn along the far edge, scrollBarPositionFromCorner from
// the corner (of the part of the list inside the window, for a list reaching past it), whenever the items do not fit
// (the list can move) or the list is bouncing back.
//
// Two ways to fill a list: items pushed one by one (pushBackCustomItem), each a node for as long
// as it is in the list; or an item source (setItemSource) for a list of any length whose items
// all have one size: the list then makes item nodes only for the items in view and a few beyond,
// puts them at their places from the item count and size, and hands a node that scrolls out of
// view to the next item that comes in (the source's bind fills it again). A node that holds the
// touch in progress is kept until the touch is over.
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "stage/ui/Layout.h"

namespace stage {
namespace ui {

class ListView : public Widget {
public:
    enum class Direction { VERTICAL, HORIZONTAL };
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    enum class ScrollEventType {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        BOUNCE_LEFT,
        BOUNCE_RIGHT,
        CONTAINER_MOVED,
        SCROLLING_BEGAN,
        SCROLLING_ENDED,
        AUTOSCROLL_ENDED,
    };
    using ItemCallback = std::function<void(Ref*, EventType)>;
    using ScrollCallback = std::function<void(Ref*, int scrollEvent)>;

    // How far a touch may move before it counts as a drag, in scene units.
    static constexpr float DRAG_THRESHOLD = 10.f;

    static ListView* create();
    bool init() override;
    const char* kind() const override { return "list_view"; }

    void setDirection(Direction d);
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setScrollBarPositionFromCorner(const Vec2& p) { scrollBarCorner_ = p; }
    Vec2 getScrollBarPositionFromCorner() const { return scrollBarCorner_; }
    void setScrollBarEnabled(bool enabled) { scrollBar_ = enabled; }
    bool isScrollBarEnabled() const { return scrollBar_; }

    // Pushed items (not with an item source, where this does nothing).
    void pushBackCustomItem(Widget* item);
    // Pushed items and an item source alike.
    void removeAllItems();
    // One entry per item (a copy: the list may change while the caller walks it); with an item
    // source, null for an item that has no node now.
    std::vector<Widget*> getItems() const;
    // The item's node; null when there is no such item, or (item source) it has no node now.
    Widget* getItem(int index) const;
    int getItemCount() const;

    // An item source: `count` items, each laid out as `itemSize` (its size times its scale, the
    // same for all); make() builds a fresh item node, bind(item, index) makes it show item
    // `index`. Replaces whatever the list held; starts at the first item.
    using ItemMaker = std::function<Widget*()>;
    using ItemBinder = std::function<void(Widget* item, int index)>;
    void setItemSource(int count, const Size& itemSize, ItemMaker make, ItemBinder bind);
    bool hasItemSource() const { return source_; }
    // A new count for the item source, keeping the distance from the first item's end (as far
    // as the new range allows); every node is bound again.
    void setItemCount(int count);
    // Binds every item node again (what the items show has changed).
    void refreshItems();
    // How many item nodes there are now (item source: those in view and a few beyond).
    size_t madeItemCount() const;
    // Index of the item last touched (ON_SELECTED_ITEM_*), -1 before any.
    int getCurSelectedIndex() const { return selected_; }

    void addEventListener(ItemCallback cb) { itemCallback_ = std::move(cb); }
    void addScrollViewEventListener(ScrollCallback cb) { scrollCallback_ = std::move(cb); }

    // Puts the point itemAnchorPoint (fractions of the item's box) of item `index` at the point
    // positionRatioInView (fractions of the view). A bouncing list goes there even when that is
    // past its ends (the first drag brings it back within them); otherwise as far as the scroll
    // range allows.
    void jumpToItem(int index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // How far the list is scrolled from its first item's end (0 there; never negative, and no more
    // than the scroll range), and scrolling it there (clamped to the range; stops any motion).
    float getScrolledDistance() const;
    void setScrolledDistance(float distance);
    // The inner container's position (its bottom-left corner in the list's space).
    Vec2 getInnerContainerPosition() const;
    void setInnerContainerPosition(const Vec2& p);
    Size getInnerContainerSize() const;
    // Whether the scroll bar is drawn now, and its rectangle in the list's own space.
    bool isScrollBarShown() const;
    Rect getScrollBarRect() const;
    static constexpr float SCROLL_BAR_WIDTH = 4.f;
    Layout* getInnerContainer() const { return inner_; }
    bool isScrolling() const { return dragging_ || autoScrolling_; }

    bool clipsChildren() const override { return true; }
    void setContentSize(const Size& size) override;
    void doLayout();

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    // Moves the items as the drag would, within the list's ends (no bounce, no inertia). A
    // vertical wheel turns a horizontal list too: down shows what lies to the right.
    bool scrollByWheel(const Vec2& drag) override;

    void update(float dt) override;
    void onEnter() override;
    void visit(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) override;

protected:
    ListView() = default;
    ~ListView() override;
    void handleBegan(const Vec2& world, Widget* sender);
    void handleMoved(const Vec2& world, const Vec2& previous);
    void handleEnded(const Vec2& world);
    int itemIndexFor(Widget* w) const;
    int itemIndexAt(const Vec2& world) const;
    float axis(const Vec2& v) const { return direction_ == Direction::VERTICAL ? v.y : v.x; }
    float minOffset() const;  // inner container position range along the scroll axis
    float maxOffset() const;
    float offset() const;
    void setOffset(float o);
    void scrollEvent(ScrollEventType e);
    // Item source: the range of items that should have nodes now, and making it so.
    void updateMadeItems();
    Vec2 sourceItemPosition(int index, const Widget* item) const;
    Rect sourceItemBox(int index) const;  // in the inner container's space
    // The list's own rectangle cut to the window (in the list's space); the whole rectangle when
    // the list lies outside the window or no window size is known.
    Rect shownRect() const;

    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;
    bool scrollBar_ = true;
    float margin_ = 0.f;
    Vec2 scrollBarCorner_;
    Layout* inner_ = nullptr;            // child
    std::vector<RefPtr<Widget>> items_;  // also children of inner_

    // Item source.
    bool source_ = false;
    int count_ = 0;
    Size itemSize_;
    ItemMaker make_;
    ItemBinder bind_;
    std::map<int, RefPtr<Widget>> made_;   // index -> node, children of inner_
    std::vector<RefPtr<Widget>> spare_;    // nodes out of the tree, to be bound again
    static constexpr int kSpareItems = 2;  // nodes made beyond the view on either side
    int selected_ = -1;
    ItemCallback itemCallback_;
    ScrollCallback scrollCallback_;

    // Touch and motion state.
    bool touching_ = false;
    bool dragging_ = false;
    bool stopTouch_ = false;  // the current touch stopped a moving list
    bool autoScrolling_ = false;
    Widget* pressedChild_ = nullptr;  // a child widget that claimed the current touch
    int touchItem_ = -1;
    Vec2 touchStart_;
    float velocity_ = 0.f;  // units per second along the axis
    // The finger's speed: the drag's travel so far, and where it stood at the last frames (frame
    // time, travel), as far back as kSpeedWindow seconds.
    float dragTravel_ = 0.f;
    std::deque<std::pair<double, float>> dragSamples_;
    void resetDrag();
    // The drag's speed over the last kSpeedWindow seconds of frames (the moves since the last
    // frame counted in, as the frame's).
    float dragSpeed() const;
    double lastMoveTime_ = 0.0;
    double clock_ = 0.0;
};

}  // namespace ui
}  // namespace stage
