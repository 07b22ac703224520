/*
 * Passes sound requests from the engine to C functions that run in the page's JavaScript. None of
 * those functions receives the object, so what is playing and at what volume is kept on the page's
 * side, and two backends would act on the same sound. The constructor opens that side and the
 * destructor closes it.
 */
#include "web/WebAudioBackend.h"

// Implemented in bridge.js.
extern "C" {
void nursery_audio_open();
void nursery_audio_close();
void nursery_audio_unlock();
unsigned nursery_audio_play(const char* path, int loop, float pitch, float pan, float gain);
void nursery_audio_stop(unsigned handle);
void nursery_audio_stop_all();
void nursery_audio_effects_volume(float volume);
void nursery_music_play(const char* path, int loop);
void nursery_music_stop(int release);
void nursery_music_volume(float volume);
int nursery_music_playing();
void nursery_audio_pause(int paused);
}

namespace engine {

WebAudioBackend::WebAudioBackend() { nursery_audio_open(); }
WebAudioBackend::~WebAudioBackend() { nursery_audio_close(); }

// The bridge gets a bare pointer into `path`, guaranteed only until this call returns, so text
// needed later has to be copied on the other side.
unsigned WebAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    return nursery_audio_play(path.c_str(), loop, pitch, pan, gain);
}
void WebAudioBackend::stopEffect(unsigned handle) { nursery_audio_stop(handle); }
void WebAudioBackend::stopAllEffects() { nursery_audio_stop_all(); }
void WebAudioBackend::setEffectsVolume(float volume) { nursery_audio_effects_volume(volume); }
void WebAudioBackend::playMusic(const std::string& path, bool loop) { nursery_music_play(path.c_str(), loop); }
void WebAudioBackend::stopMusic(bool releaseData) { nursery_music_stop(releaseData); }
void WebAudioBackend::setMusicVolume(float volume) { nursery_music_volume(volume); }
bool WebAudioBackend::isMusicPlaying() const { return nursery_music_playing() != 0; }
void WebAudioBackend::pauseAll() { nursery_audio_pause(1); }
void WebAudioBackend::resumeAll() { nursery_audio_pause(0); }
void WebAudioBackend::unlock() { nursery_audio_unlock(); }

}  // namespace engine
