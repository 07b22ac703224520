/*
 * Runs the optional steps of leaving a scene, then hands the change to the director. Both leaving
 * calls share takeSteps(), so they differ only in the last move: one replaces the running scene,
 * the other pops it.
 */
#include "kit/SceneExit.h"

#include "audio/AudioEngine.h"
#include "core/Director.h"
#include "kit/mHelper.h"
#include "kit/ScenePatterns.h"
#include "kit/SceneRegistry.h"

using namespace engine;

namespace SceneExit {

namespace {

// Every step but the change of scene.
void takeSteps(Node* scene, Node* pressed, const Steps& steps) {
    if (steps.fullScreenAd) mHelper::showFullScreenAd();
    if (steps.burst && pressed) patterns::burstAt(scene, steps.burst, pressed->getPosition());
    AudioEngine* audio = AudioEngine::getInstance();
    // Silencing comes before the cue; the other way round, stopAllEffects() would cut the cue off
    // as it started.
    if (steps.stopEffects) audio->stopAllEffects();
    if (steps.stopMusic) audio->stopBackgroundMusic(false);
    if (steps.cue) SceneFrame::playEffect(steps.cue);
    if (steps.pulse && pressed) patterns::pressPulse(pressed);
}

}  // namespace

void pressAndLeave(Node* scene, Node* pressed, const char* target, const Steps& steps) {
    takeSteps(scene, pressed, steps);
    SceneFrame::changeScene(target, steps.fade);
}

void pressAndReturn(Node* scene, Node* pressed, const Steps& steps) {
    takeSteps(scene, pressed, steps);
    Director::getInstance()->popScene();
}

void push(const char* target) { Director::getInstance()->pushScene(SceneRegistry::create(target)); }

}  // namespace SceneExit
