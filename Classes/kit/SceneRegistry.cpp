#include "kit/SceneRegistry.h"

#include "platform/Log.h"

namespace SceneRegistry {

namespace {
std::map<std::string, SceneFactory>& table() {
    static std::map<std::string, SceneFactory> scenes;
    return scenes;
}
}  // namespace

const std::map<std::string, SceneFactory>& all() { return table(); }

SceneFactory find(const std::string& name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->second;
}

void add(const std::string& name, SceneFactory factory) { table()[name] = factory; }

engine::Scene* create(const std::string& name) {
    if (SceneFactory factory = find(name)) return factory();
    // Every name a scene leaves for is registered at start-up; this is a programming error,
    // shown in the log rather than as a crash on a child's screen.
    engine::log("no scene is registered as %s", name.c_str());
    return engine::Scene::create();
}

}  // namespace SceneRegistry
