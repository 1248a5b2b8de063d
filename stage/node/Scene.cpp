#include "stage/node/Scene.h"

#include "stage/base/RefPtr.h"
#include "stage/node/NodeServices.h"

namespace stage {

namespace {
// Scenes and layers cover the window and are placed by their bottom-left corner; scaling or
// rotating one turns it about its centre.
void makeFullWindow(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    const NodeServices& services = NodeServices::instance();
    node->setContentSize(services.winSize ? services.winSize() : Size());
}
}  // namespace

Scene* Scene::create() { return initAndAutorelease(new Scene()); }

bool Scene::init() {
    if (!Node::init()) return false;
    makeFullWindow(this);
    return true;
}

Layer* Layer::create() { return initAndAutorelease(new Layer()); }

bool Layer::init() {
    if (!Node::init()) return false;
    makeFullWindow(this);
    return true;
}

}  // namespace stage
