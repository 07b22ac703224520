/*
 * Plays the jingle, lays out background, ornament and logo, and leaves by a single timer that
 * touches cannot shorten.
 */
#include "menus/SplashScreen.h"

#include "action/Builders.h"
#include "kit/mHelper.h"
#include "kit/NodeRows.h"
#include "kit/ScenePatterns.h"
#include "scene/Stage.h"

using namespace engine;
using namespace engine::act;

namespace {
constexpr const char* kJingle = "QuillbyGames.mp3";
constexpr float kOrnamentTurn = 8;     // seconds per full turn
constexpr float kLogoScale = 0.7f;
constexpr int kLogoTrack = 1;
constexpr float kShowFor = 5.0f;       // seconds before the title screen
}  // namespace

void SplashScreen::buildScene() {
    playEffect(kJingle);

    const Size win = Stage::get().designSize();
    const Vec2 centre(win.width / 2, win.height / 2);
    background = NodeRows::addSprite(this, {"Splash_Bg.png", centre});
    ornament = NodeRows::addSprite(this, {"Flyer.png", centre});
    // 360 degrees in 8 s is 45 degrees a second, and a relative turn repeats without a jump.
    ornament->runAction(forever(rotateBy(kOrnamentTurn, 360)));

    logo = mHelper::createAnimation("Quillby_games.json", "Quillby_games.atlas", 1);
    logo->setPosition(512, 260);
    logo->setScale(kLogoScale);
    addChild(logo);
    logo->addAnimation(kLogoTrack, "Entry3", true);
    mHelper::printAllAnimation(logo);

    // The timer is scheduled on the scene whose pointer the callback holds, and its key names the
    // method it runs.
    scheduleOnce([this](float) { OpenLevelScreen(); }, "OpenLevelScreen", kShowFor);
}

bool SplashScreen::onTouchBegan(Touch*, Event*) {
    if (patterns::hits(logo, touchPoint)) playEffect(kJingle);
    // Claims the touch whether or not it hit the logo.
    return true;
}

void SplashScreen::OpenLevelScreen() { changeScene(scenes::Main_Screen, 0); }
