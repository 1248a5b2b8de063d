#pragma once
// Delivers touches and keys to the listeners of the running scene.
#include <functional>
#include <map>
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
    // Listeners of running nodes, in the order they are asked: topmost drawn node first.
    std::vector<EventListener*> orderedListeners(EventListener::Type type) const;
    enum class Phase { MOVED, ENDED, CANCELLED };
    void deliver(int id, const Vec2& viewPoint, Phase phase);
    static bool usable(const EventListener* listener);
    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, RefPtr<Touch>> touches_;
    bool blocked_ = false;
    std::function<Node*()> root_;
    std::function<float()> viewHeight_;
};

}  // namespace stage
