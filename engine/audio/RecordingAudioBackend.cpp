#include "audio/RecordingAudioBackend.h"

#include "platform/Trace.h"

namespace engine {

using trace::boolean;
using trace::num;
using trace::quoted;

unsigned RecordingAudioBackend::playEffect(const std::string& fullPath, bool loop, float pitch,
                                           float pan, float gain) {
    const unsigned handle = nextHandle_++;
    calls_.push_back("playEffect " + quoted(fullPath) + " loop=" + boolean(loop) +
                     " pitch=" + num(pitch) + " pan=" + num(pan) + " gain=" + num(gain) +
                     " -> " + std::to_string(handle));
    return handle;
}

void RecordingAudioBackend::stopEffect(unsigned handle) {
    calls_.push_back("stopEffect " + std::to_string(handle));
}

void RecordingAudioBackend::stopAllEffects() { calls_.push_back("stopAllEffects"); }

void RecordingAudioBackend::setEffectsVolume(float volume) {
    calls_.push_back("setEffectsVolume " + num(volume));
}

void RecordingAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    musicPlaying_ = true;
    calls_.push_back("playMusic " + quoted(fullPath) + " loop=" + boolean(loop));
}

void RecordingAudioBackend::stopMusic(bool releaseData) {
    musicPlaying_ = false;
    calls_.push_back("stopMusic release=" + boolean(releaseData));
}

void RecordingAudioBackend::setMusicVolume(float volume) {
    calls_.push_back("setMusicVolume " + num(volume));
}

void RecordingAudioBackend::pauseAll() { calls_.push_back("pauseAll"); }
void RecordingAudioBackend::resumeAll() { calls_.push_back("resumeAll"); }

}  // namespace engine
