#pragma once
// Screens by class name, so that a host can open any screen directly (the headless runner's
// --scene option). The app registers its scene classes; tests may register their own.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace stage {

class Scene;

class SceneRegistry {
public:
    using Factory = std::function<Scene*()>;
    static void add(const std::string& className, Factory factory);
    // A fresh scene of that class, or null when the name is unknown.
    static Scene* create(const std::string& className);
    static bool has(const std::string& className);
    static std::vector<std::string> names();

private:
    static std::map<std::string, Factory>& table();
};

}  // namespace stage
