#include "sdl/MixerAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>

#include "platform/Log.h"

namespace engine {

namespace {

// The mixer's state is process-wide.
bool gMixerOpen = false;

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkFrames = 1024;  // about 23 ms of latency

float unit(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }  // NaN counts as 0
int mixerVolume(float v) { return int(std::lround(unit(v) * MIX_MAX_VOLUME)); }

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string& error) {
    if (gMixerOpen) {
        error = "the mixer is already open";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    // MP3 support may be missing from the build; WAV still plays, and an MP3 file then logs
    // that it cannot be decoded.
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkFrames) != 0) {
        error = std::string("the audio device cannot be opened: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    gMixerOpen = true;
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

MixerAudioBackend::MixerAudioBackend() : channels_(kChannels) {
    for (int c = 0; c < kChannels; ++c) applyVolume(c);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    releaseMusic();
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gMixerOpen = false;
}

Mix_Chunk* MixerAudioBackend::chunk(const std::string& path) {
    const auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* decoded = Mix_LoadWAV(path.c_str());
    if (!decoded) logAssetUnreadable(path);
    chunks_.emplace(path, decoded);
    return decoded;
}

void MixerAudioBackend::applyVolume(int channel) {
    Mix_Volume(channel, mixerVolume(effectsVolume_ * channels_[size_t(channel)].gain));
}

unsigned MixerAudioBackend::playEffect(const std::string& fullPath, bool loop, float /*pitch*/, float pan,
                                       float gain) {
    Mix_Chunk* sound = chunk(fullPath);
    if (!sound) return 0;
    // The channel is chosen here rather than by the mixer so that its volume and pan are set
    // before the first sample plays. Only this thread starts sounds, so a free channel stays free.
    int channel = -1;
    for (int c = 0; c < kChannels && channel < 0; ++c)
        if (!Mix_Playing(c)) channel = c;
    if (channel < 0) return 0;

    channels_[size_t(channel)].gain = unit(gain);
    applyVolume(channel);
    const float p = std::isfinite(pan) ? (pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan) : 0.0f;
    const auto left = Uint8(std::lround(255.0f * (p > 0 ? 1.0f - p : 1.0f)));
    const auto right = Uint8(std::lround(255.0f * (p < 0 ? 1.0f + p : 1.0f)));
    Mix_SetPanning(channel, left, right);  // 255/255 removes the effect: centre
    if (Mix_PlayChannel(channel, sound, loop ? -1 : 0) < 0) return 0;

    const unsigned handle = nextHandle_++;
    if (nextHandle_ == 0) nextHandle_ = 1;  // 0 means "nothing plays"
    channels_[size_t(channel)].handle = handle;
    return handle;
}

int MixerAudioBackend::channelOf(unsigned handle) const {
    if (handle == 0) return -1;
    for (int c = 0; c < kChannels; ++c)
        if (channels_[size_t(c)].handle == handle) return Mix_Playing(c) ? c : -1;
    return -1;
}

bool MixerAudioBackend::isEffectPlaying(unsigned handle) const { return channelOf(handle) >= 0; }

int MixerAudioBackend::channelVolume(unsigned handle) const {
    const int c = channelOf(handle);
    return c < 0 ? -1 : Mix_Volume(c, -1);
}

void MixerAudioBackend::stopEffect(unsigned handle) {
    const int c = channelOf(handle);
    if (c < 0) return;
    Mix_HaltChannel(c);
    channels_[size_t(c)].handle = 0;
}

void MixerAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    for (Channel& c : channels_) c.handle = 0;
}

void MixerAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = unit(volume);
    for (int c = 0; c < kChannels; ++c) applyVolume(c);
}

void MixerAudioBackend::releaseMusic() {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    musicPath_.clear();
}

void MixerAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    if (!music_ || musicPath_ != fullPath) {
        releaseMusic();
        music_ = Mix_LoadMUS(fullPath.c_str());
        if (!music_) {
            if (unreadableMusic_.insert(fullPath).second) logAssetUnreadable(fullPath);
            return;
        }
        musicPath_ = fullPath;
    }
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) Mix_HaltMusic();
}

void MixerAudioBackend::stopMusic(bool releaseData) {
    if (releaseData) {
        releaseMusic();
    } else {
        Mix_HaltMusic();  // the decoded track stays for the next play
    }
}

void MixerAudioBackend::setMusicVolume(float volume) {
    musicVolume_ = unit(volume);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

bool MixerAudioBackend::isMusicPlaying() const { return Mix_PlayingMusic() != 0; }

void MixerAudioBackend::pauseAll() {
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void MixerAudioBackend::resumeAll() {
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

}  // namespace engine
