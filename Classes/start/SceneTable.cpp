/*
 * Fills SceneRegistry with the game's scenes, pairing each class's kClassName with its createScene
 * function. The same list serves the registration at load and later calls such as the one in
 * resetProcessState, so registering must stay repeatable.
 */
#include "start/SceneTable.h"

#include "bath/Bathview.h"
#include "bath/DressUP.h"
#include "bedtime/Car_View.h"
#include "bedtime/PlayGround.h"
#include "bedtime/Sleeping_view.h"
#include "drawing/DrawPage.h"
#include "drawing/Magic_View.h"
#include "drawing/Magic_View_1_1.h"
#include "drawing/Magic_View_2.h"
#include "kit/SceneRegistry.h"
#include "kitchen/BabyFood.h"
#include "kitchen/Food_Level.h"
#include "kitchen/fruit_juice.h"
#include "kitchen/Fruit_miniGame.h"
#include "kitchen/MilkMake.h"
#include "menus/Main_Level.h"
#include "menus/Main_Screen.h"
#include "menus/SplashScreen.h"
#include "party/BirthdayScreen.h"
#include "party/CakeDecoration.h"
#include "party/CakeMake.h"
#include "party/CakeMake2.h"
#include "pipes/MilkFlowLevel.h"
#include "pipes/Pipe_MINIGame.h"

namespace {

// Folds over the comma operator, so the classes are added in the order listed; each needs a static
// kClassName and createScene.
template <class... Scene>
void registerEach() {
    (SceneRegistry::add(Scene::kClassName, &Scene::createScene), ...);
}

// Registered at load: the driver looks a --scene name up before anything else starts.
[[maybe_unused]] const bool registeredAtLoad = (registerScenes(), true);

}  // namespace

void registerScenes() {
    // A scene left out here still compiles, but this table gives the registry no entry for its
    // name.
    registerEach<SplashScreen, Main_Screen, Main_Level, DressUP, Bathview, Food_Level, BabyFood,
                 Fruit_miniGame, fruit_juice, MilkFlowLevel, MilkMake, BirthdayScreen, CakeMake,
                 CakeMake2, CakeDecoration, DrawPage, Magic_View, Magic_View_1_1, Magic_View_2,
                 Sleeping_view, Car_View, PlayGround, Pipe_MINIGame>();
}
