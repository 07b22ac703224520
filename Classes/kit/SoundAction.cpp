/*
 * Ties a sound effect to an interval action: startWithTarget() plays the file and keeps the id it
 * gets, and stop() ends the effect by that id. Each new start overwrites the id, so it names the
 * latest playback.
 */
#include "kit/SoundAction.h"

#include <new>

#include "audio/AudioEngine.h"

SoundAction* SoundAction::create(const std::string& fileName, double duration) {
    auto* action = new (std::nothrow) SoundAction();
    if (!action) return nullptr;
    if (!action->init(fileName, float(duration))) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool SoundAction::init(const std::string& fileName, float duration) {
    if (!initWithDuration(duration)) return false;
    fileName_ = fileName;
    return true;
}

void SoundAction::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    soundId_ = engine::AudioEngine::getInstance()->playEffect(fileName_, false, 1.0f, 0.0f, 1.0f);
}

void SoundAction::stop() {
    ActionInterval::stop();
    engine::AudioEngine::getInstance()->stopEffect(soundId_);
}

SoundAction* SoundAction::clone() const { return create(fileName_, getDuration()); }

// A sound is not played backwards here: the reverse is a fresh action with the same file and
// duration.
SoundAction* SoundAction::reverse() const { return create(fileName_, getDuration()); }
