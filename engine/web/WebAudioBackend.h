#pragma once
// Sound in the browser through Web Audio (engine/web/bridge.js): each file is read from the
// page's file system once and decoded by the browser's own decoder (MP3 and WAV), then played
// from memory. Effects carry their pitch (playback rate), pan and gain under one effects
// volume; one music track loops or plays once under the music volume.
//
// Everything goes through a master stage before the speakers (a compressor, then a shaper that
// is linear up to 0.9), so piled-up effects never clip while a single sound is unchanged.
//
// Browsers start sound only inside an activating event (a touch's end, a pointer-up, a click, a
// key): the page's start screen asks for that tap, and a context the browser suspends later is
// resumed by the next one. Until the sound is unlocked effects play nothing, and the music that
// should be playing starts with it.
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

    // Lets the browser start the sound; call it from a touch-end, pointer-up, click or key handler.
    static void unlock();
};

}  // namespace engine
