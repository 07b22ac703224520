/*
 * Keeps one table from scene class name to factory. Reading it in all and find and extending it in
 * add go through table, so the three share the same map and an added class is found like a
 * built-in one. Factories are stored, not called, so no scene is built until a caller runs one.
 */
#include "SceneRegistry.h"

#include "BabyFood.h"
#include "Bathview.h"
#include "BirthdayScreen.h"
#include "CakeDecoration.h"
#include "CakeMake.h"
#include "CakeMake2.h"
#include "Car_View.h"
#include "DrawPage.h"
#include "DressUP.h"
#include "Food_Level.h"
#include "fruit_juice.h"
#include "Fruit_miniGame.h"
#include "Magic_View.h"
#include "Magic_View_1_1.h"
#include "Magic_View_2.h"
#include "Main_Level.h"
#include "Main_Screen.h"
#include "MilkFlowLevel.h"
#include "MilkMake.h"
#include "Pipe_MINIGame.h"
#include "PlayGround.h"
#include "Sleeping_view.h"
#include "SplashScreen.h"

namespace SceneRegistry {

namespace {
// Built on the first call, so it is filled even when another file's static initialiser asks for
// it. Each key is the class's own kClassName, and of two equal keys in the list only one would be
// kept.
std::map<std::string, SceneFactory>& table() {
    static std::map<std::string, SceneFactory> scenes{
        {SplashScreen::kClassName, &SplashScreen::createScene},
        {Main_Screen::kClassName, &Main_Screen::createScene},
        {Main_Level::kClassName, &Main_Level::createScene},
        {DressUP::kClassName, &DressUP::createScene},
        {Bathview::kClassName, &Bathview::createScene},
        {Food_Level::kClassName, &Food_Level::createScene},
        {BabyFood::kClassName, &BabyFood::createScene},
        {Fruit_miniGame::kClassName, &Fruit_miniGame::createScene},
        {fruit_juice::kClassName, &fruit_juice::createScene},
        {MilkFlowLevel::kClassName, &MilkFlowLevel::createScene},
        {MilkMake::kClassName, &MilkMake::createScene},
        {BirthdayScreen::kClassName, &BirthdayScreen::createScene},
        {CakeMake::kClassName, &CakeMake::createScene},
        {CakeMake2::kClassName, &CakeMake2::createScene},
        {CakeDecoration::kClassName, &CakeDecoration::createScene},
        {DrawPage::kClassName, &DrawPage::createScene},
        {Magic_View::kClassName, &Magic_View::createScene},
        {Magic_View_1_1::kClassName, &Magic_View_1_1::createScene},
        {Magic_View_2::kClassName, &Magic_View_2::createScene},
        {Sleeping_view::kClassName, &Sleeping_view::createScene},
        {Car_View::kClassName, &Car_View::createScene},
        {PlayGround::kClassName, &PlayGround::createScene},
        {Pipe_MINIGame::kClassName, &Pipe_MINIGame::createScene},
    };
    return scenes;
}
}  // namespace

const std::map<std::string, SceneFactory>& all() { return table(); }

SceneFactory find(const std::string& name) {
    // Uses find rather than operator[], which would insert an empty entry for an unknown name.
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->second;
}

// A name already in the table gets the new factory instead of the old.
void add(const std::string& name, SceneFactory factory) { table()[name] = factory; }

}  // namespace SceneRegistry
