#pragma once
// A timed action that plays a sound effect for its duration: the effect starts when the action
// starts and is stopped when the action is stopped, that is when its time is over (alone, in a
// sequence or in each repetition of a repeat). Removing the action early does not stop it, so
// such an effect plays to its natural end.
#include <cstdint>
#include <string>

#include "action/Action.h"

class SoundAction : public engine::ActionInterval {
public:
    // A new autoreleased action, or nullptr if it cannot be initialised.
    static SoundAction* create(const std::string& fileName, double duration);

    void startWithTarget(engine::Node* target) override;
    void stop() override;
    const std::string& getFileName() const { return fileName_; }
    uint32_t getID() const { return soundId_; }
    bool init(const std::string& fileName, float duration);
    SoundAction* clone() const override;
    SoundAction* reverse() const override;

private:
    SoundAction() = default;
    std::string fileName_;
    uint32_t soundId_ = 0;
};
