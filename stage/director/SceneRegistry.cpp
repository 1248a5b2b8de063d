/*
 * Maps class names to scene factories in one process-wide table; a scene is built only when
 * create() calls its factory.
 */
#include "stage/director/SceneRegistry.h"

namespace stage {

std::map<std::string, SceneRegistry::Factory>& SceneRegistry::table() {
    // Built on first use, so add() also works during static initialisation.
    static std::map<std::string, Factory> factories;
    return factories;
}

// Adding a name again replaces its factory.
void SceneRegistry::add(const std::string& className, Factory factory) { table()[className] = std::move(factory); }

Scene* SceneRegistry::create(const std::string& className) {
    auto it = table().find(className);
    return it == table().end() ? nullptr : it->second();
}

bool SceneRegistry::has(const std::string& className) { return table().count(className) != 0; }

std::vector<std::string> SceneRegistry::names() {
    std::vector<std::string> out;
    for (const auto& entry : table()) out.push_back(entry.first);
    return out;
}

}  // namespace stage
