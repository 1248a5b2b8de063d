#pragma once
// Scene: the root of a screen, as large as the window, placed by its bottom-left corner.
// Layer: a full-window node that ignores its anchor; every screen class of the app derives from it.
#include "stage/node/Node.h"

namespace stage {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* kind() const override { return "scene"; }
    // A transition scene reports true; the director does not give it input.
    virtual bool isTransition() const { return false; }

protected:
    Scene() = default;
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* kind() const override { return "layer"; }

protected:
    Layer() = default;
};

}  // namespace stage
