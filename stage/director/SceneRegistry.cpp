/*
 * Keeps the scene factories in a map among the engine's locals, so registrations go with the
 * engine and the next one starts empty.
 */
#include "stage/director/SceneRegistry.h"

#include "stage/base/EngineSlot.h"

namespace stage {

namespace {
// The running engine's scene classes.
struct Registry {
    std::map<std::string, SceneRegistry::Factory> factories;
};
}  // namespace

std::map<std::string, SceneRegistry::Factory>& SceneRegistry::table() {
    return engineLocal<Registry>("SceneRegistry (the scene registry)").factories;
}

// A name added twice keeps the later factory.
void SceneRegistry::add(const std::string& className, Factory factory) { table()[className] = std::move(factory); }

Scene* SceneRegistry::create(const std::string& className) {
    // Indexing with [] would insert an empty factory, which has() would then report.
    auto it = table().find(className);
    return it == table().end() ? nullptr : it->second();
}

bool SceneRegistry::has(const std::string& className) { return table().count(className) != 0; }

// Names come out sorted, in the map's order.
std::vector<std::string> SceneRegistry::names() {
    std::vector<std::string> out;
    for (const auto& entry : table()) out.push_back(entry.first);
    return out;
}

}  // namespace stage
