#include "SceneRegistry.h"

#include "SplashScreen.h"

namespace SceneRegistry {

namespace {
std::map<std::string, SceneFactory>& table() {
    static std::map<std::string, SceneFactory> scenes{
        {SplashScreen::kClassName, &SplashScreen::createScene},
    };
    return scenes;
}
}  // namespace

const std::map<std::string, SceneFactory>& all() { return table(); }

SceneFactory find(const std::string& name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->second;
}

void add(const std::string& name, SceneFactory factory) { table()[name] = factory; }

}  // namespace SceneRegistry
