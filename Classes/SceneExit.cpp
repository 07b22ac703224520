/*
 * Runs the way out of a scene as one fixed sequence, with the fields of `steps` switching its
 * optional parts. A null `pressed` skips the burst and the pulse. Effects are stopped before the
 * cue so that the cue is heard, and the target scene is created last.
 */
#include "SceneExit.h"

#include "ScenePatterns.h"
#include "audio/AudioEngine.h"
#include "mHelper.h"

using namespace engine;

namespace SceneExit {

void pressAndLeave(Node* scene, Node* pressed, SceneFactory target, const Steps& steps) {
    if (steps.fullScreenAd) mHelper::showFullScreenAd();
    if (steps.burst && pressed) patterns::burstAt(scene, steps.burst, pressed->getPosition());
    AudioEngine* audio = AudioEngine::getInstance();
    if (steps.stopEffects) audio->stopAllEffects();
    if (steps.stopMusic) audio->stopBackgroundMusic(false);
    if (steps.cue) SceneFrame::playEffect(steps.cue);
    if (steps.pulse && pressed) patterns::pressPulse(pressed);
    SceneFrame::changeScene(target(), steps.fade);
}

}  // namespace SceneExit
