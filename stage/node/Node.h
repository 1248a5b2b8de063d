#pragma once
// The scene-graph node: geometry, drawing order, children, actions and scheduled callbacks.
//
// Ownership: a parent retains its children; removing a child releases it. create() functions
// return an autoreleased object (see Ref.h), so a node that nobody adopts is freed at the end of
// the frame. Scene code keeps plain pointers to nodes owned by the tree.
//
// Coordinates: origin at the bottom left, y up. Rotation in degrees, clockwise positive.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/base/RefPtr.h"
#include "stage/base/Types.h"
#include "stage/base/Value.h"
#include "stage/render/Canvas.h"

namespace stage {

class Action;

class Node : public Ref, public Drawable {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();

    // A node that clips what its subtree draws to its own content rectangle: when that rectangle
    // lies wholly outside what can be drawn, the subtree is not visited for drawing.
    virtual bool clipsChildren() const { return false; }

    // What the tree dump calls this node ("node", "sprite", "label", "button", ...).
    virtual const char* kind() const { return "node"; }
    // Adds the fields a tree dump shows for this kind beyond the common ones: "text" (a label's
    // text, a button's title, an edit box's text), "placeholder", "picture" (a sprite's file, a
    // button's current picture), "enabled" (widgets). Plain nodes add nothing.
    virtual void describe(ValueFields& /*out*/) const {}

    // Geometry.
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    float getScale() const { return scaleX_; }  // meaningful when x and y scales are equal
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // A node that ignores its anchor is placed by its bottom-left corner (layers and scenes do).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    // Look.
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }

    // Identity.
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // Children. Drawn in ascending local z-order; equal z-orders in the order they were added.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildren();
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // In the order they were added (a copy: the list may change while the caller walks it).
    std::vector<Node*> getChildren() const;
    std::vector<Node*> getSortedChildren() const;  // in drawing order
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    unsigned getOrderOfArrival() const { return orderOfArrival_; }
    // Goes up whenever a node anywhere is added, removed or moved to another z-order: what was
    // worked out from the drawing order of a tree (the event dispatcher's order) is stale then.
    static uint64_t treeRevision();

    // Transforms.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Axis-aligned box of the transformed content rectangle, in the parent's space.
    Rect getBoundingBox() const;

    // Life in the running scene. onEnter/onExit run on the node and its whole subtree.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and scheduled callbacks and removes event listeners, for the whole subtree.
    virtual void cleanup();

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    size_t getNumberOfRunningActions() const;

    // Scheduled callbacks (paused while the node is not running).
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void scheduleUpdate();  // calls update(dt) every frame
    void unscheduleUpdate();
    void unscheduleAllCallbacks();
    virtual void update(float dt);

    // Frame animation asks its target to show another picture; sprites override this.
    virtual void setDisplayFrameName(const std::string& /*file*/) {}
    virtual std::string getDisplayFrameName() const { return {}; }

    // Drawing: visit() walks the subtree in drawing order, computing world transforms and the
    // displayed opacity (own opacity times the parent's, as a fraction 0..1: 1 = opaque);
    // draw() describes this node's own content. Children with a negative z-order are drawn before
    // their parent's own content, the others after it. An invisible node draws nothing of its subtree.
    void visit(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) override;
    virtual void draw(Canvas& queue, const AffineTransform& world, float opacity);

protected:
    Node();
    ~Node() override;

    void setParent(Node* parent) { parent_ = parent; }
    // Visits one child for drawing, unless it clips to a rectangle that cannot be seen.
    static void visitChild(Node* child, Canvas& queue, const AffineTransform& world, float opacity);
    virtual void onContentSizeChanged() {}

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::WHITE;
    int tag_ = INVALID_TAG;
    std::string name_;
    int localZOrder_ = 0;
    unsigned orderOfArrival_ = 0;
    std::vector<RefPtr<Node>> children_;  // each held for as long as it is a child
    Node* parent_ = nullptr;
    bool running_ = false;
};

}  // namespace stage
