#pragma once
// Sound in the browser through Web Audio (engine/web/bridge.js): each file is read from the
// page's file system once and decoded by the browser's own decoder (MP3 and WAV), then played
// from memory. Effects carry their pitch (playback rate), pan and gain under one effects
// volume; one music track loops or plays once under the music volume.
//
// Browsers start sound only after the user has touched the page: until then effects play
// nothing, and the music that should be playing starts with the first touch.
#include <string>

#include "audio/AudioEngine.h"

namespace engine {

class WebAudioBackend : public AudioBackend {
public:
    WebAudioBackend();
    ~WebAudioBackend() override;

    unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned handle) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool releaseData) override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;
    void pauseAll() override;
    void resumeAll() override;

    // Lets the browser start the sound; call it from a touch, click or key handler.
    static void unlock();
};

}  // namespace engine
