#include "stage/node/Scene.h"

#include <new>

#include "stage/node/NodeServices.h"

namespace stage {

namespace {
// Scenes and layers cover the window and are placed by their bottom-left corner; scaling or
// rotating one turns it about its centre.
void makeFullWindow(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    const NodeServices& services = NodeServices::current();
    node->setContentSize(services.winSize ? services.winSize() : Size());
}
}  // namespace

Scene* Scene::create() {
    Scene* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init() {
    if (!Node::init()) return false;
    makeFullWindow(this);
    return true;
}

Layer* Layer::create() {
    Layer* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool Layer::init() {
    if (!Node::init()) return false;
    makeFullWindow(this);
    return true;
}

}  // namespace stage
