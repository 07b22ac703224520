#pragma once
// An audio backend that plays nothing and records the latest calls, for tests and headless runs.
// Effects get handles firstHandle, firstHandle + 1, ...; music "plays" from playMusic until
// stopMusic.
#include <deque>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"

namespace engine {

class RecordingAudioBackend : public AudioBackend {
public:
    explicit RecordingAudioBackend(unsigned firstHandle = 1) : nextHandle_(firstHandle) {}

    unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned handle) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool releaseData) override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override { return musicPlaying_; }
    void pauseAll() override;
    void resumeAll() override;

    // One line a call, for example
    //   playEffect "/assets/a.mp3" loop=false pitch=1 pan=0 gain=1 -> 1
    //   stopEffect 1 | stopAllEffects | setEffectsVolume 0.5
    //   playMusic "/assets/m.mp3" loop=true | stopMusic release=false | setMusicVolume 0.2
    //   pauseAll | resumeAll
    // Only the latest kKeptCalls are kept, so that a long headless run stays the same size;
    // the trace has the whole story.
    static constexpr size_t kKeptCalls = 256;
    std::vector<std::string> calls() const { return {calls_.begin(), calls_.end()}; }
    void clearCalls() { calls_.clear(); }

private:
    unsigned nextHandle_;
    bool musicPlaying_ = false;
    void record(std::string call);
    std::deque<std::string> calls_;
};

}  // namespace engine
