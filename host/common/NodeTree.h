#pragma once
// What the running scene looks like, for scripts and logs: the app class behind a node, and the
// whole node tree as JSON.
#include <string>

#include "stage/base/Types.h"

namespace stage {
class Node;
class Scene;
}  // namespace stage

namespace host {

// The C++ class of a node's dynamic type without its namespaces ("MenuSence").
std::string dynamicClassName(const stage::Node* node);

// The app class of a layer: its class name when the node is of kind "layer" and its dynamic type
// is not the engine's plain stage::Layer; empty otherwise.
std::string layerClassName(const stage::Node* node);

// The app class of a scene: that of its first child layer with an app class; else the scene's own
// class when it is a subclass of stage::Scene; else empty.
std::string sceneClassName(const stage::Scene* scene);

// The node tree as JSON, one object per node: kind, class (app layers), tag, name, visible,
// enabled / text / placeholder / picture (as the node describes itself), color, opacity, rotation,
// z, box (window pixels, origin top left) and children. A null scene gives "null".
// windowHeight flips scene y (up) into window y (down).
std::string nodeTreeJson(const stage::Node* root, float windowHeight);

// The box of a node's content rectangle in window pixels (origin top left, y down).
stage::Rect windowBox(const stage::Node* node, float windowHeight);

}  // namespace host
