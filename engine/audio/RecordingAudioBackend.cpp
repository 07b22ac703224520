/*
 * Turns play, stop, volume and pause calls into lines of text in calls_ without making a sound.
 * Besides that log the state is just the next handle and the music flag, which playMusic() sets
 * and stopMusic() clears; volumes and effect stops leave no other mark.
 */
#include "audio/RecordingAudioBackend.h"

#include "platform/Trace.h"

namespace engine {

using trace::boolean;
using trace::num;
using trace::quoted;

unsigned RecordingAudioBackend::playEffect(const std::string& fullPath, bool loop, float pitch,
                                           float pan, float gain) {
    // Post-increment hands out the current number: with a first handle of 5, two effects get 5 and
    // 6.
    const unsigned handle = nextHandle_++;
    record("playEffect " + quoted(fullPath) + " loop=" + boolean(loop) +
                     " pitch=" + num(pitch) + " pan=" + num(pan) + " gain=" + num(gain) +
                     " -> " + std::to_string(handle));
    return handle;
}

void RecordingAudioBackend::stopEffect(unsigned handle) {
    record("stopEffect " + std::to_string(handle));
}

void RecordingAudioBackend::stopAllEffects() { record("stopAllEffects"); }

void RecordingAudioBackend::setEffectsVolume(float volume) {
    record("setEffectsVolume " + num(volume));
}

void RecordingAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    musicPlaying_ = true;
    record("playMusic " + quoted(fullPath) + " loop=" + boolean(loop));
}

void RecordingAudioBackend::stopMusic(bool releaseData) {
    musicPlaying_ = false;
    record("stopMusic release=" + boolean(releaseData));
}

void RecordingAudioBackend::setMusicVolume(float volume) {
    record("setMusicVolume " + num(volume));
}

void RecordingAudioBackend::pauseAll() { record("pauseAll"); }
void RecordingAudioBackend::resumeAll() { record("resumeAll"); }

void RecordingAudioBackend::record(std::string call) {
    // Dropping the oldest line before adding one caps the log: the 257th line pushes out the
    // first.
    if (calls_.size() == kKeptCalls) calls_.pop_front();
    calls_.push_back(std::move(call));
}

}  // namespace engine
