/*
 * Sets up a scene layer, turns raw touches into points the scene can compare with its nodes, and
 * holds the sound and scene-change calls that scenes share. init() builds the nodes, applies the
 * wide-screen scale and then registers listeners, whose lambdas refresh touchPoint before they
 * call the scene's virtual handler. A released Back key goes through onKeyReleased() to
 * standardBack(), which silences the audio and ends in changeScene().
 */
#include "kit/SceneFrame.h"

#include "audio/AudioEngine.h"
#include "core/Director.h"
#include "kit/SceneRegistry.h"
#include "kit/ScreenGlobals.h"
#include "platform/Log.h"
#include "scene/Stage.h"
#include "scene/Transition.h"

using namespace engine;

// Runs after construction, so the virtual calls reach the derived scene's overrides. On false,
// createScene() deletes the layer and returns an empty scene.
bool SceneFrame::init() {
    if (!Layer::init()) return false;
    buildScene();
    if (isIphone5) setScaleX(wideScreenScaleX());
    registerListeners();
    return true;
}

void SceneFrame::registerListeners() {
    EventDispatcher& dispatcher = Stage::get().eventDispatcher();

    touchListener = EventListenerTouchOneByOne::create();
    // A touch claimed by returning true from onTouchBegan() goes no further to listeners behind
    // this one.
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) {
        convertTouch(t);
        return onTouchBegan(t, e);
    };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) {
        convertTouch(t);
        onTouchMoved(t, e);
    };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) {
        convertTouch(t);
        if (logsTouchEnd()) log("Vec2(%0.2f,%0.2f)", touchPoint.x, touchPoint.y);
        onTouchEnded(t, e);
    };
    dispatcher.addEventListenerWithSceneGraphPriority(touchListener, this);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code, Event* e) { onKeyReleased(code, e); };
    dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
}

// Converts twice, from view to design space and then into the layer, which undoes the layer's own
// scale: at x scale 0.75, 75 design units across become 100 layer units.
void SceneFrame::convertTouch(Touch* touch) {
    const Vec2 gl = Stage::get().viewToDesign(touch->getLocationInView());
    touchPoint = convertToNodeSpace(gl);
}

void SceneFrame::setTouchOn() {
    if (touchListener) touchListener->setEnabled(true);
}

void SceneFrame::setTouchOff() {
    // Only touches stop; the key listener is separate, so the back key still works. Before
    // registerListeners() has run the pointer is null and the call does nothing.
    if (touchListener) touchListener->setEnabled(false);
}

void SceneFrame::onKeyReleased(KeyCode code, Event*) {
    if (code != KeyCode::Back) return;
    if (const char* target = backKeyTarget()) standardBack(target, backKeyPopsFirst());
}

void SceneFrame::standardBack(const char* target, bool popFirst) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->stopAllEffects();
    audio->stopBackgroundMusic(false);
    playEffect("fill_color.mp3");
    if (popFirst) Director::getInstance()->popScene();
    changeScene(target, 0);
}

void SceneFrame::fitToScreen(Node* node) {
    if (!node) return;
    const Size win = Stage::get().designSize();
    // A 1280 x 768 window gives x scale 1.25 and y scale 1; a portrait window swaps the two
    // divisors.
    node->setScaleX(win.width / (win.width < win.height ? 768.0f : 1024.0f));
    node->setScaleY(win.height / (win.width > win.height ? 768.0f : 1024.0f));
}

unsigned SceneFrame::playEffect(const std::string& file) {
    return AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void SceneFrame::changeMusic(const std::string& file, float volume) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic(false);
    audio->playBackgroundMusic(file, true);
    audio->setBackgroundMusicVolume(volume);
}

void SceneFrame::changeScene(const char* target, float fade) { changeScene(SceneRegistry::create(target), fade); }

void SceneFrame::changeScene(Scene* next, float fade) {
    Director* director = Director::getInstance();
    if (fade > 0)
        director->replaceScene(TransitionFade::create(fade, next, Color3B::white()));
    else
        director->replaceScene(next);
}
