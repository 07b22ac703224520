#include "SceneRegistry.h"

#include "Main_Level.h"
#include "Main_Screen.h"
#include "SplashScreen.h"
#include "StandInScenes.h"

namespace SceneRegistry {

namespace {
std::map<std::string, SceneFactory>& table() {
    static std::map<std::string, SceneFactory> scenes{
        {SplashScreen::kClassName, &SplashScreen::createScene},
        {Main_Screen::kClassName, &Main_Screen::createScene},
        {Main_Level::kClassName, &Main_Level::createScene},
        {Bathview::kClassName, &Bathview::createScene},
        {DressUP::kClassName, &DressUP::createScene},
        {Sleeping_view::kClassName, &Sleeping_view::createScene},
        {Food_Level::kClassName, &Food_Level::createScene},
        {BirthdayScreen::kClassName, &BirthdayScreen::createScene},
        {DrawPage::kClassName, &DrawPage::createScene},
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
