/*
 * Keeps a tree of nodes and turns each node's position, anchor, scale and rotation into matrices
 * for placing and drawing it. Adding a child links it both ways and, under a running parent,
 * enters it at once; enter, exit and cleanup calls then spread down the subtree, while transforms
 * are gathered upwards through the parent pointers. Timers, actions and listeners are passed on to
 * the shared NodeServices context, and each such call does nothing while its service pointer is
 * null. Drawing goes from visit() through visitChild() to the child's visit(), carrying the world
 * transform and opacity down.
 */
#include "stage/node/Node.h"

#include <algorithm>
#include <cmath>

#include "stage/base/RefPtr.h"
#include "stage/node/NodeServices.h"
#include "stage/node/Scheduler.h"

namespace stage {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
}  // namespace

Node::Node() = default;

Node::~Node() {
    // Orphaned first, then let go of out of the list: a child's destructor never sees this
    // half-destroyed parent.
    {
        // Moving the list out leaves children_ empty, and the references are dropped at the end of
        // this block, after every parent_ has been cleared.
        const std::vector<RefPtr<Node>> kids = std::move(children_);
        for (const RefPtr<Node>& child : kids) child->parent_ = nullptr;
    }
    // A node that goes away without cleanup() still must not leave anything pointing at it.
    NodeServices& services = NodeServices::instance();
    if (services.actions) services.actions->removeAllActionsFromTarget(this);
    if (services.scheduler) services.scheduler->unscheduleAll(this);
    if (services.listeners) services.listeners->removeEventListenersForTarget(this);
}

Node* Node::create() { return initAndAutorelease(new Node()); }

bool Node::init() { return true; }

// The geometry setters only store their value. Matrices are worked out anew on each request, so
// there is no cached transform to invalidate.
void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
Vec2 Node::getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
void Node::setContentSize(const Size& size) {
    // An unchanged size stops here, so onContentSizeChanged() runs for real changes only and an
    // override may do costly layout in it.
    if (size == contentSize_) return;
    contentSize_ = size;
    onContentSizeChanged();
}
// Goes through the virtual per-axis setters, so a subclass that overrides those also sees uniform
// scaling.
void Node::setScale(float s) {
    setScaleX(s);
    setScaleY(s);
}
void Node::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}
void Node::setScaleX(float sx) { scaleX_ = sx; }
void Node::setScaleY(float sy) { scaleY_ = sy; }
void Node::setRotation(float degrees) { rotation_ = degrees; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
void Node::setVisible(bool visible) { visible_ = visible; }
void Node::setOpacity(uint8_t opacity) { opacity_ = opacity; }
void Node::setColor(const Color3B& color) { color_ = color; }

// ---- children ----

void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // A child that already has a parent is refused without a word, not moved: the caller must
    // remove it from the old parent first.
    if (!child || child == this || child->parent_) return;
    for (Node* p = this; p; p = p->parent_) {
        if (p == child) return;  // would make a cycle
    }
    children_.emplace_back(child);
    ++NodeServices::instance().treeRevision;
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    // The counter is shared by all trees and raised before use, so a later arrival gets a higher
    // number and sorts after its equals in z-order.
    child->orderOfArrival_ = ++NodeServices::instance().nextArrival;
    child->tag_ = tag;
    // Comes last, so the child's onEnter() already finds its parent, z-order and tag in place.
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanupChild) {
    auto isChild = [child](const RefPtr<Node>& c) { return c == child; };
    auto it = std::find_if(children_.begin(), children_.end(), isChild);
    if (it == children_.end()) return;
    // Exit and cleanup run while the child is still attached, so their callbacks can still reach
    // the parent.
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    // onExit/cleanup callbacks may have changed the list: look the child up again.
    it = std::find_if(children_.begin(), children_.end(), isChild);
    if (it == children_.end()) return;
    // Taking the reference out of the list keeps the child alive through the erase and the write
    // to parent_ below; it is released on return.
    const RefPtr<Node> held = std::move(*it);
    children_.erase(it);
    ++NodeServices::instance().treeRevision;
    child->parent_ = nullptr;
    // The list is whole again before the last reference may go (the child's destructor runs).
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanupChild);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanupNode) {
    if (parent_) parent_->removeChild(this, cleanupNode);
}

// Works from the back and reads the list afresh each round, so children that callbacks add or
// remove meanwhile are accounted for.
void Node::removeAllChildren() {
    while (!children_.empty()) removeChild(children_.back().get(), true);
}

// Looks at direct children only, in list order rather than drawing order; among duplicate tags the
// first one wins.
Node* Node::getChildByTag(int tag) const {
    for (const RefPtr<Node>& child : children_) {
        if (child->tag_ == tag) return child.get();
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const RefPtr<Node>& child : children_) {
        if (child->name_ == name) return child.get();
    }
    return nullptr;
}

std::vector<Node*> Node::getChildren() const {
    std::vector<Node*> kids;
    kids.reserve(children_.size());
    for (const RefPtr<Node>& child : children_) kids.push_back(child.get());
    return kids;
}

std::vector<Node*> Node::getSortedChildren() const {
    std::vector<Node*> sorted = getChildren();
    // Arrival numbers break the ties that std::sort would otherwise leave in any order. Children
    // with (z, arrival) of (0, 5), (-1, 7) and (0, 3) come out as 7, 3, 5.
    std::sort(sorted.begin(), sorted.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    return sorted;
}

uint64_t Node::treeRevision() { return NodeServices::instance().treeRevision; }

void Node::setLocalZOrder(int z) {
    // Setting the same z-order again must not renew the arrival number, or the node would jump in
    // front of its equals.
    if (z == localZOrder_) return;
    localZOrder_ = z;
    ++NodeServices::instance().treeRevision;
    // A node moved to another z-order goes after the nodes already there.
    if (parent_) orderOfArrival_ = ++NodeServices::instance().nextArrival;
}

// ---- transforms ----

AffineTransform Node::getNodeToParentTransform() const {
    const Vec2 anchor = getAnchorPointInPoints();
    const float rad = rotation_ * kDegToRad;
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    // Clockwise rotation in a y-up frame: (1, 0) turns towards (0, -1).
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    // The anchor sits at the position (or, ignoring it, the bottom-left corner does); rotation and
    // scale turn about the anchor either way.
    Vec2 at = position_;
    if (ignoreAnchor_) at = at + anchor;
    // Chosen so that the anchor lands on `at`. A 100 by 50 node with anchor (0.5, 0.5) at (200,
    // 100) has its anchor at (50, 25): unscaled, tx and ty are 150 and 75; at scale 2 they are 100
    // and 50. Ignoring the anchor, the unscaled result is (200, 100).
    t.tx = at.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = at.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so the node's own transform applies first and the root's
    // last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect(Rect(0.f, 0.f, contentSize_.width, contentSize_.height));
}

// ---- life in the running scene ----

void Node::onEnter() {
    // Set before the walk: a child added by a callback is then entered by addChild() itself, as it
    // is not in the copy below.
    running_ = true;
    // Held while walked: a child's callback may remove (and so free) its siblings.
    const std::vector<RefPtr<Node>> kids = children_;
    for (const RefPtr<Node>& child : kids) {
        // Skips children that a callback has removed meanwhile or that have already been entered.
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

// The reverse order of onEnter(): the children leave first, and this node still counts as running
// during the walk.
void Node::onExit() {
    const std::vector<RefPtr<Node>> kids = children_;
    for (const RefPtr<Node>& child : kids) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
    running_ = false;
}

// Leaves the children attached and running_ as it is. Removing a node without cleanup skips this,
// so its timers stay registered, paused until it runs again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (ListenerRegistry* l = NodeServices::instance().listeners) l->removeEventListenersForTarget(this);
    const std::vector<RefPtr<Node>> kids = children_;
    for (const RefPtr<Node>& child : kids) {
        if (child->parent_ == this) child->cleanup();
    }
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    if (ActionRunner* a = NodeServices::instance().actions) a->addAction(action, this);
    // Returned even when no runner took it, so a non-null result does not mean the action is
    // running.
    return action;
}

void Node::stopAllActions() {
    if (ActionRunner* a = NodeServices::instance().actions) a->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    ActionRunner* a = NodeServices::instance().actions;
    if (action && a) a->removeAction(action);
}

size_t Node::getNumberOfRunningActions() const {
    const ActionRunner* a = NodeServices::instance().actions;
    return a ? a->getNumberOfRunningActionsInTarget(this) : 0;
}

// ---- scheduled callbacks ----

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    if (Scheduler* s = NodeServices::instance().scheduler) s->schedule(this, std::move(callback), interval, key);
}

void Node::unschedule(const std::string& key) {
    if (Scheduler* s = NodeServices::instance().scheduler) s->unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    const Scheduler* s = NodeServices::instance().scheduler;
    return s && s->isScheduled(this, key);
}

void Node::scheduleUpdate() {
    if (Scheduler* s = NodeServices::instance().scheduler) s->scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    if (Scheduler* s = NodeServices::instance().scheduler) s->unscheduleUpdate(this);
}

void Node::unscheduleAllCallbacks() {
    if (Scheduler* s = NodeServices::instance().scheduler) s->unscheduleAll(this);
}

void Node::update(float /*dt*/) {}

// ---- drawing ----

void Node::visit(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) {
    if (!visible_) return;
    const AffineTransform world = parentWorld.concat(getNodeToParentTransform());
    // Opacities multiply down the tree: 128 under a parent at 0.5 gives about 0.25.
    const float opacity = parentOpacity * (static_cast<float>(opacity_) / 255.f);
    const std::vector<Node*> sorted = getSortedChildren();
    // Shared by both loops, so the second resumes where the first stopped. With z-orders -1, 0 and
    // 2, the child at -1 is drawn, then this node, then 0 and 2.
    size_t i = 0;
    // Children with a negative z-order are drawn behind their parent.
    for (; i < sorted.size() && sorted[i]->localZOrder_ < 0; ++i) visitChild(sorted[i], queue, world, opacity);
    draw(queue, world, opacity);
    for (; i < sorted.size(); ++i) visitChild(sorted[i], queue, world, opacity);
}

void Node::visitChild(Node* child, Canvas& queue, const AffineTransform& world, float opacity) {
    if (!child->visible_) return;  // it would draw nothing; asked before the virtual call
    // A clipping child wholly outside what can be drawn would draw nothing.
    if (child->clipsChildren() &&
        queue.isClippedAway(world.concat(child->getNodeToParentTransform()),
                            Rect(0.f, 0.f, child->contentSize_.width, child->contentSize_.height)))
        return;
    // Gets the parent's transform, not the one built for the clip test, because visit() applies
    // the child's own.
    child->visit(queue, world, opacity);
}

// A plain node has no content of its own; it only groups and places its children.
void Node::draw(Canvas& /*queue*/, const AffineTransform& /*world*/, float /*opacity*/) {}

}  // namespace stage
