/*
 * Describes a live node tree as JSON and finds class names through run-time type information.
 * nodeTreeJson starts writeNode at the root, and writeNode calls itself for the children with a
 * single JsonWriter, so the output nests as the tree does. The class names come from the C++ ABI's
 * demangler with the namespaces cut off.
 */
#include "host/common/NodeTree.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "host/common/Json.h"
#include "stage/node/Node.h"
#include "stage/node/Scene.h"

namespace host {

namespace {

// Drops namespace qualifiers that are outside any template argument list.
std::string withoutNamespaces(const std::string& name) {
    // Colons count only at depth 0: "a::Foo<b::Bar>" becomes "Foo<b::Bar>". Parentheses count as
    // well, so "(anonymous namespace)::Foo" is cut to "Foo".
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return name.substr(start);
}

void writeNode(JsonWriter& w, const stage::Node* node, float windowHeight) {
    w.beginObject();
    w.key("kind").value(node->kind());
    std::string cls = layerClassName(node);
    if (!cls.empty()) w.key("class").value(cls);
    w.key("tag").value(node->getTag());
    w.key("name").value(node->getName());
    w.key("visible").value(node->isVisible());

    stage::ValueFields fields;
    node->describe(fields);
    // The described fields in a fixed order, whatever order the node gave them in.
    for (const char* name : {"enabled", "text", "placeholder", "picture", "address", "scroll"}) {
        // The inner break keeps the first of several fields with the same name. A field whose name
        // is not in the list above is left out of the output.
        for (const auto& [k, v] : fields) {
            if (k == name) {
                w.key(k).value(v);
                break;
            }
        }
    }

    const stage::Color3B& c = node->getColor();
    w.key("color").beginArray().value(int(c.r)).value(int(c.g)).value(int(c.b)).endArray();
    w.key("opacity").value(int(node->getOpacity()));
    w.key("rotation").value(node->getRotation());
    w.key("z").value(node->getLocalZOrder());
    stage::Rect box = windowBox(node, windowHeight);
    w.key("box").beginObject();
    w.key("x").value(box.origin.x).key("y").value(box.origin.y);
    w.key("w").value(box.size.width).key("h").value(box.size.height);
    w.endObject();
    w.key("children").beginArray();
    // Siblings appear in the node's sorted order, which may differ from the getChildren order that
    // sceneClassName searches.
    for (const stage::Node* child : node->getSortedChildren()) writeNode(w, child, windowHeight);
    w.endArray();
    w.endObject();
}

}  // namespace

std::string dynamicClassName(const stage::Node* node) {
    if (!node) return {};
    // The pointer is dereferenced because typeid(node) would name the pointer's type, not that of
    // the object.
    const char* mangled = typeid(*node).name();
    int status = 0;
    // With no buffer passed in, the result is allocated with malloc. It is copied into name before
    // being freed; if demangling fails, the mangled name is used, and freeing null does nothing.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    return withoutNamespaces(name);
}

std::string layerClassName(const stage::Node* node) {
    if (!node || std::strcmp(node->kind(), "layer") != 0) return {};
    if (typeid(*node) == typeid(stage::Layer)) return {};
    return dynamicClassName(node);
}

std::string sceneClassName(const stage::Scene* scene) {
    if (!scene) return {};
    // Only direct children are looked at, and plain engine layers are passed over because their
    // class name is empty.
    for (const stage::Node* child : scene->getChildren()) {
        std::string cls = layerClassName(child);
        if (!cls.empty()) return cls;
    }
    if (typeid(*scene) != typeid(stage::Scene)) return dynamicClassName(scene);
    return {};
}

stage::Rect windowBox(const stage::Node* node, float windowHeight) {
    const stage::Size& cs = node->getContentSize();
    // The result is an upright rectangle in scene coordinates. The flip then turns its upper edge
    // into the window's top: with a window 480 high, a node from y 100 to 150 gets y = 480 - 150 =
    // 330 and keeps its height of 50.
    stage::Rect world = node->getNodeToWorldTransform().applyRect(stage::Rect(0, 0, cs.width, cs.height));
    return stage::Rect(world.getMinX(), windowHeight - world.getMaxY(), world.size.width, world.size.height);
}

std::string nodeTreeJson(const stage::Node* root, float windowHeight) {
    if (!root) return "null";
    JsonWriter w;
    writeNode(w, root, windowHeight);
    return w.str();
}

}  // namespace host
