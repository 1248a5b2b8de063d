#pragma once
// Delivers touches and keys to the listeners of the running scene.
//
// Listeners are kept by node, so adding or removing one costs what that node has, whatever the
// other nodes hold. The order in which a new touch or a key asks them (topmost drawn first) is
// worked out once and kept until the node tree or the set of listeners changes; the later steps
// of a touch go only to the listeners that claimed it, in the order they claimed it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "stage/base/RefPtr.h"
#include "stage/base/Types.h"
#include "stage/input/EventListener.h"
#include "stage/node/NodeServices.h"

namespace stage {

class Node;

class EventDispatcher final : public ListenerRegistry {
public:
    // Retains the listener; it is removed with the node (Node::cleanup / destruction).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) override;
    void removeEventListener(EventListener* listener) override;
    void removeEventListenersForTarget(Node* node) override;
    size_t listenerCountForTarget(const Node* node) const;

    // Touch input in view coordinates (window pixels, origin top left).
    void touchBegan(int id, const Vec2& viewPoint);
    void touchMoved(int id, const Vec2& viewPoint);
    void touchEnded(int id, const Vec2& viewPoint);
    void touchCancelled(int id, const Vec2& viewPoint);
    void keyPressed(KeyCode code);
    void keyReleased(KeyCode code);
    // Cancels every touch in progress (used when a transition starts) and forgets it.
    void cancelAllTouches();
    void setInputBlocked(bool blocked) { blocked_ = blocked; }
    bool isInputBlocked() const { return blocked_; }
    void clear();

    // Where input goes: the root whose listeners are asked (the running scene) and the height of
    // the view, which turns view coordinates into scene coordinates. Set by the frame loop.
    void setRootSource(std::function<Node*()> root) { root_ = std::move(root); }
    void setViewHeightSource(std::function<float()> height) { viewHeight_ = std::move(height); }

private:
    // Listeners of running nodes, in the order they are asked: topmost drawn node first. Shared
    // and never changed once made: a dispatch holds it (and so its listeners) while it asks them.
    using OrderList = std::shared_ptr<const std::vector<RefPtr<EventListener>>>;
    OrderList orderedListeners(EventListener::Type type) const;
    // The set of listeners changed: the kept orders are stale.
    void forgetOrders();
    enum class Phase { MOVED, ENDED, CANCELLED };
    void deliver(int id, const Vec2& viewPoint, Phase phase);
    static bool usable(const EventListener* listener);
    // Each node's listeners in the order they were added.
    std::unordered_map<const Node*, std::vector<RefPtr<EventListener>>> byNode_;
    // The last worked-out order of each listener type, and what it was worked out from.
    struct Order {
        OrderList list;  // null: to be worked out
        const Node* root = nullptr;
        uint64_t treeRevision = 0;
    };
    mutable Order orders_[2];
    std::map<int, RefPtr<Touch>> touches_;
    // The listeners that claimed each touch in progress (held until the touch is over).
    std::map<int, std::vector<RefPtr<EventListener>>> claimants_;
    bool blocked_ = false;
    std::function<Node*()> root_;
    std::function<float()> viewHeight_;
};

}  // namespace stage
