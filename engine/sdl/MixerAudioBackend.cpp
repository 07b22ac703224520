#include "sdl/MixerAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>

#include "platform/Budgets.h"
#include "platform/FileUtils.h"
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
    // The device may have been opened at another rate or channel count than asked for.
    int rate = kFrequency, channels = kOutputChannels;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&rate, &format, &channels);
    output_ = {rate, channels};
    ownDecoding_ = format == AUDIO_S16SYS && (channels == 1 || channels == 2);
    player_.channels = channels;
    player_.block.resize(size_t(kChunkFrames) * 4 * size_t(channels));
    for (int c = 0; c < kChannels; ++c) applyVolume(c);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    releaseMusic();
    Mix_HookMusic(nullptr, nullptr);
    for (auto& [path, effect] : effects_)
        if (effect.chunk) Mix_FreeChunk(effect.chunk);
    Mix_CloseAudio();  // the audio thread ends here, before player_ goes
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gMixerOpen = false;
}

Mix_Chunk* MixerAudioBackend::chunk(const std::string& path) {
    const auto it = effects_.find(path);
    if (it != effects_.end()) return it->second.chunk;
    Effect effect;
    std::string error;
    if (soundFileTooLarge(path, error)) {
        // nothing is read
    } else if (!decodedByUs(path)) {
        effect.chunk = Mix_LoadWAV(path.c_str());
    } else {
        if (auto pcm = decodeSoundFile(path, output_, error)) {
            effect.pcm = std::move(*pcm);
            // The chunk points into effect.pcm, whose buffer stays put when the entry moves.
            effect.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(effect.pcm.data()),
                                             Uint32(effect.pcm.size() * sizeof(int16_t)));
        }
    }
    if (!effect.chunk)
        logAssetUnreadable(FileUtils::getInstance()->nameOfPath(path),
                           budget::isOverBudget(error) ? error.substr(budget::kOverBudget.size()) : std::string());
    return effects_.emplace(path, std::move(effect)).first->second.chunk;
}

const uint8_t* MixerAudioBackend::effectData(unsigned handle, size_t& bytes) const {
    const int c = channelOf(handle);
    Mix_Chunk* playing = c < 0 ? nullptr : Mix_GetChunk(c);
    bytes = playing ? playing->alen : 0;
    return playing ? playing->abuf : nullptr;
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

void MixerAudioBackend::mixMusic(void* user, uint8_t* out, int bytes) {
    auto* p = static_cast<MusicPlayer*>(user);
    std::lock_guard lock(p->mutex);
    if (!p->stream || !p->playing || p->paused || bytes <= 0) return;
    const size_t frameBytes = sizeof(int16_t) * size_t(p->channels);
    const size_t frames = size_t(bytes) / frameBytes;
    if (p->block.size() < frames * size_t(p->channels)) p->block.resize(frames * size_t(p->channels));
    const size_t got = p->stream->read(p->block.data(), frames, p->loop);
    // The buffer holds silence: the music is mixed into it at its volume.
    SDL_MixAudioFormat(out, reinterpret_cast<const Uint8*>(p->block.data()), AUDIO_S16SYS, Uint32(got * frameBytes),
                       p->volume);
    if (got < frames) p->playing = false;  // the track has ended
}

void MixerAudioBackend::releaseMusic() {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    std::unique_ptr<SoundStream> stream;
    {
        std::lock_guard lock(player_.mutex);
        player_.playing = false;
        stream = std::move(player_.stream);
    }
    musicPath_.clear();
}

void MixerAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    if ((!music_ && !player_.stream) || musicPath_ != fullPath) {
        releaseMusic();
        if (!decodedByUs(fullPath)) {
            music_ = Mix_LoadMUS(fullPath.c_str());
        } else {
            std::string error;
            auto stream = SoundStream::open(fullPath, output_, error);
            std::lock_guard lock(player_.mutex);
            player_.stream = std::move(stream);
        }
        if (!music_ && !player_.stream) {
            if (unreadableMusic_.insert(fullPath).second) logAssetUnreadable(FileUtils::getInstance()->nameOfPath(fullPath));
            return;
        }
        musicPath_ = fullPath;
    }
    if (music_) {
        // SDL_mixer plays its own tracks only while no hook is set.
        if (hooked_) Mix_HookMusic(nullptr, nullptr);
        hooked_ = false;
        Mix_VolumeMusic(mixerVolume(musicVolume_));
        if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) Mix_HaltMusic();
        return;
    }
    {
        std::lock_guard lock(player_.mutex);
        player_.stream->rewind();
        player_.loop = loop;
        player_.volume = mixerVolume(musicVolume_);
        player_.playing = true;
    }
    if (!hooked_) Mix_HookMusic(&MixerAudioBackend::mixMusic, &player_);
    hooked_ = true;
}

void MixerAudioBackend::stopMusic(bool releaseData) {
    if (releaseData) {
        releaseMusic();
        return;
    }
    Mix_HaltMusic();  // the decoded track stays for the next play
    std::lock_guard lock(player_.mutex);
    player_.playing = false;
}

void MixerAudioBackend::setMusicVolume(float volume) {
    musicVolume_ = unit(volume);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    std::lock_guard lock(player_.mutex);
    player_.volume = mixerVolume(musicVolume_);
}

bool MixerAudioBackend::isMusicPlaying() const {
    if (music_) return Mix_PlayingMusic() != 0;
    std::lock_guard lock(player_.mutex);
    return player_.stream && player_.playing;
}

void MixerAudioBackend::pauseAll() {
    Mix_Pause(-1);
    Mix_PauseMusic();
    std::lock_guard lock(player_.mutex);
    player_.paused = true;
}

void MixerAudioBackend::resumeAll() {
    Mix_Resume(-1);
    Mix_ResumeMusic();
    std::lock_guard lock(player_.mutex);
    player_.paused = false;
}

}  // namespace engine
