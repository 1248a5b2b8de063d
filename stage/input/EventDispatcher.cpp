/*
 * Routes touches and key presses to listeners attached to nodes. A new touch asks the listeners of
 * the root scene in draw order, topmost first; those that claim it are recorded, and deliver()
 * sends the later phases to them alone. Keys have no claims and go through the order each time.
 * Callbacks may add or remove listeners or change the tree in the middle of a dispatch, so the
 * loops run over held lists and check each listener again just before calling it.
 */
#include "stage/input/EventDispatcher.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "stage/base/RefPtr.h"
#include "stage/input/Touch.h"
#include "stage/node/Node.h"

namespace stage {

namespace {
// Nodes in the order they are drawn: children with a negative z-order before their parent, the
// parent, then the other children. Invisible nodes are included: widgets decide for themselves.
void collectDrawOrder(Node* node, std::vector<Node*>& out) {
    const std::vector<Node*> sorted = node->getSortedChildren();
    // Relies on the children being sorted by ascending z-order: with z-orders -1, 0 and 2 the
    // first loop stops at index 1, the parent is added, and the second loop goes on from there.
    size_t i = 0;
    for (; i < sorted.size() && sorted[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(sorted[i], out);
    out.push_back(node);
    for (; i < sorted.size(); ++i) collectDrawOrder(sorted[i], out);
}

}  // namespace

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener belongs to one node at a time: adding it again, even for another node, does
    // nothing until it is removed.
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->registered_ = true;
    byNode_[node].emplace_back(listener);
    forgetOrders();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    auto node = byNode_.find(listener->node_);
    if (node == byNode_.end()) return;
    std::vector<RefPtr<EventListener>>& own = node->second;
    auto it = std::find(own.begin(), own.end(), listener);
    if (it == own.end()) return;
    const RefPtr<EventListener> gone = std::move(*it);  // let go of last, once it is unregistered
    own.erase(it);
    // Empty entries are dropped, so an empty byNode_ means no listeners at all and
    // orderedListeners() can skip the walk over the tree.
    if (own.empty()) byNode_.erase(node);
    listener->registered_ = false;
    listener->node_ = nullptr;
    forgetOrders();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    auto found = byNode_.find(node);
    if (found == byNode_.end()) return;
    // Taken out of the map first, so the listeners are let go only at the end, when the map and
    // the kept orders no longer mention them.
    const std::vector<RefPtr<EventListener>> gone = std::move(found->second);
    byNode_.erase(found);
    for (const RefPtr<EventListener>& l : gone) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
    forgetOrders();
}

size_t EventDispatcher::listenerCountForTarget(const Node* node) const {
    auto found = byNode_.find(node);
    return found == byNode_.end() ? 0 : found->second.size();
}

bool EventDispatcher::usable(const EventListener* l) {
    // Asked right before each callback and not when the order is built, because an earlier
    // callback of the same dispatch may have disabled or removed the listener or stopped its node.
    return l->registered_ && l->enabled_ && l->node_ && l->node_->isRunning();
}

EventDispatcher::OrderList EventDispatcher::orderedListeners(EventListener::Type type) const {
    Order& order = orders_[type == EventListener::Type::TOUCH_ONE_BY_ONE ? 0 : 1];
    Node* scene = root_ ? root_() : nullptr;
    // A kept order holds for the same root and tree revision only; a change of listeners needs no
    // test here, as forgetOrders() has reset the list.
    if (order.list && order.root == scene && order.treeRevision == Node::treeRevision()) return order.list;
    auto list = std::make_shared<std::vector<RefPtr<EventListener>>>();
    order.root = scene;
    order.treeRevision = Node::treeRevision();
    if (scene && !byNode_.empty()) {
        std::vector<Node*> drawn;
        collectDrawOrder(scene, drawn);
        // Topmost first; listeners of one node in the order they were added.
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
            auto found = byNode_.find(*it);
            if (found == byNode_.end()) continue;
            for (const RefPtr<EventListener>& l : found->second)
                if (l->type_ == type) list->push_back(l);
        }
    }
    // An empty result is kept as well, so a scene without listeners of this type is not walked
    // again for each event.
    order.list = std::move(list);
    return order.list;
}

void EventDispatcher::forgetOrders() {
    // A dispatch under way keeps its own copy; the kept one lets go of removed listeners now.
    for (Order& order : orders_) order.list.reset();
}

void EventDispatcher::touchBegan(int id, const Vec2& viewPoint) {
    if (blocked_) return;
    // A finger that starts again without having ended: the old touch is cancelled first.
    if (touches_.count(id)) deliver(id, viewPoint, Phase::CANCELLED);
    // Held for this call, whatever the callbacks do to the map.
    const auto held = RefPtr<Touch>::adopt(new Touch(id, viewPoint, viewHeight_ ? viewHeight_() : 0.f));
    Touch* touch = held.get();
    // Entered before the callbacks run, so a callback that cancels all touches finds this one too.
    touches_[id] = held;
    bool claimed = false;
    {
        // Held for the call: the callbacks may change the listeners and the tree.
        const OrderList order = orderedListeners(EventListener::Type::TOUCH_ONE_BY_ONE);
        Event event(Event::Type::TOUCH);
        for (const RefPtr<EventListener>& base : *order) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
            if (!usable(l) || !l->onTouchBegan) continue;
            if (l->onTouchBegan(touch, &event)) {
                // The claim is noted on both sides: claimed_ tells deliver() whether the listener
                // still has the touch, and claimants_ keeps the order of claiming and holds the
                // listener.
                l->claimed_.insert(id);
                claimants_[id].emplace_back(l);
                claimed = true;
                // Without swallowing, the listeners below are asked too, so one touch can have
                // several claimants.
                if (l->swallow_) break;
            }
            if (event.isStopped()) break;
        }
    }
    if (!claimed) {
        auto it = touches_.find(id);
        // An unclaimed touch is dropped, and its later phases then return early in deliver(). The
        // pointer is compared because a callback may have put a new touch under the same id.
        if (it != touches_.end() && it->second == touch) touches_.erase(it);
    }
}

void EventDispatcher::deliver(int id, const Vec2& viewPoint, Phase phase) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    const RefPtr<Touch> held = it->second;  // the map's reference may go below; ours keeps it for the callbacks
    Touch* touch = held.get();
    // A finger moved from (10, 10) to (20, 10) and lifted there keeps (10, 10) as its previous
    // location, because an end or cancel at the current point does not call moveTo().
    if (phase == Phase::MOVED || !(touch->getLocationInView() == viewPoint)) touch->moveTo(viewPoint);
    const bool last = phase != Phase::MOVED;
    if (last) {
        // Erased before any callback, so one that begins a touch with the same id starts afresh,
        // and the loop in cancelAllTouches() moves on.
        touches_.erase(it);
    }
    // Only the listeners that claimed the touch are asked, in the order they claimed it.
    std::vector<RefPtr<EventListener>> those;
    if (auto claimed = claimants_.find(id); claimed != claimants_.end()) {
        // Copied, since callbacks may change claimants_ during the loop.
        those = claimed->second;
        if (last) claimants_.erase(claimed);
    }
    {
        Event event(Event::Type::TOUCH);
        for (const RefPtr<EventListener>& base : those) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
            // The claim can have gone since the copy was made, for example when an earlier
            // callback called clear().
            if (!l->claimed_.count(id)) continue;
            if (last) l->claimed_.erase(id);
            if (!usable(l)) continue;
            const auto& fn = phase == Phase::MOVED   ? l->onTouchMoved
                             : phase == Phase::ENDED ? l->onTouchEnded
                                                     : l->onTouchCancelled;
            if (fn) {
                auto call = fn;  // the callback may replace the listener's handlers
                call(touch, &event);
            }
            if (event.isStopped()) break;
        }
    }
    if (last) {
        // Those not asked (paused, off the running scene, or after a stop) forget it too.
        for (const RefPtr<EventListener>& l : those)
            static_cast<EventListenerTouchOneByOne*>(l.get())->claimed_.erase(id);
    }
}

void EventDispatcher::touchMoved(int id, const Vec2& viewPoint) {
    if (!blocked_) deliver(id, viewPoint, Phase::MOVED);
}

void EventDispatcher::touchEnded(int id, const Vec2& viewPoint) {
    if (!blocked_) deliver(id, viewPoint, Phase::ENDED);
}

void EventDispatcher::touchCancelled(int id, const Vec2& viewPoint) {
    if (!blocked_) deliver(id, viewPoint, Phase::CANCELLED);
}

void EventDispatcher::cancelAllTouches() {
    while (!touches_.empty()) {
        // Looked up anew each round, as callbacks may alter the map; a touch they begin and claim
        // meanwhile is cancelled as well. Blocked input does not prevent this, because deliver()
        // does not look at blocked_.
        auto it = touches_.begin();
        deliver(it->first, it->second->getLocationInView(), Phase::CANCELLED);
    }
}

void EventDispatcher::keyPressed(KeyCode code) {
    if (blocked_) return;
    // Press and release are dispatched separately, so a listener added in between gets a release
    // without its press.
    const OrderList order = orderedListeners(EventListener::Type::KEYBOARD);
    Event event(Event::Type::KEYBOARD);
    for (const RefPtr<EventListener>& base : *order) {
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        if (!usable(l) || !l->onKeyPressed) continue;
        auto call = l->onKeyPressed;
        call(code, &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::keyReleased(KeyCode code) {
    if (blocked_) return;
    const OrderList order = orderedListeners(EventListener::Type::KEYBOARD);
    Event event(Event::Type::KEYBOARD);
    for (const RefPtr<EventListener>& base : *order) {
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        if (!usable(l) || !l->onKeyReleased) continue;
        auto call = l->onKeyReleased;
        call(code, &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::clear() {
    std::unordered_map<const Node*, std::vector<RefPtr<EventListener>>> all;
    // Swapped into a local, so the members are already empty when the listeners are let go. Unlike
    // cancelAllTouches(), no listener is told that its touches are over.
    all.swap(byNode_);
    forgetOrders();
    for (const auto& [node, own] : all) {
        for (const auto& l : own) {
            l->registered_ = false;
            l->node_ = nullptr;
            // Only touch listeners have claimed_, so the type must be checked before the cast.
            if (l->type_ == EventListener::Type::TOUCH_ONE_BY_ONE)
                static_cast<EventListenerTouchOneByOne*>(l.get())->claimed_.clear();
        }
    }
    std::map<int, std::vector<RefPtr<EventListener>>> claims;
    claims.swap(claimants_);
    claims.clear();
    std::map<int, RefPtr<Touch>> touches;
    touches.swap(touches_);
    touches.clear();
    blocked_ = false;
}

}  // namespace stage
