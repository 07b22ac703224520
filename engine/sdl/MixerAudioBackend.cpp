/*
 * Plays effects and music by feeding SDL_mixer's audio thread from state that the main thread
 * sets. playEffect finds or decodes a sound, claims a free slot and marks it active; postMix later
 * hands the device's block to finishMix, which adds the active slots and limits the sum. Music
 * goes through mixMusic, or through SDL_mixer's own track when the engine does not decode the
 * file. Slots are shared under voicesMutex_ and the track under the player's mutex. Calls into
 * SDL_mixer are made with neither held, because its callbacks wait for these mutexes while the
 * device is locked.
 */
#include "sdl/MixerAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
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

// Each failure undoes the steps that succeeded before it, so the caller can try again after a
// null.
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
    // Set only once the device is open; the destructor clears it, which lets a later open()
    // succeed.
    gMixerOpen = true;
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

MixerAudioBackend::MixerAudioBackend() : slots_(kChannels), limiter_(kFrequency, kOutputChannels) {
    // The device may have been opened at another rate or channel count than asked for.
    int rate = kFrequency, channels = kOutputChannels;
    // The variables start with the values asked for, so they still hold something usable if the
    // query fills in nothing.
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&rate, &format, &channels);
    output_ = {rate, channels};
    ownDecoding_ = format == AUDIO_S16SYS && (channels == 1 || channels == 2);
    player_.channels = channels;
    // Counted in samples, with room for four times the block asked for: 1024 * 4 * 2 = 8192 in
    // stereo. mixInto then has to allocate on the audio thread only for larger blocks.
    player_.block.resize(size_t(kChunkFrames) * 4 * size_t(channels));
    // Needs output_ to be set already, since applyVolume looks at its channel count to decide
    // whether pan applies.
    for (int c = 0; c < kChannels; ++c) applyVolume(c);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    // The master stage works on 16-bit samples; on any other device SDL_mixer mixes alone.
    if (ownDecoding_) {
        // The device is already running, so postMix may be called as soon as it is hooked. The
        // limiter and the mix buffer must have their final format before that.
        limiter_ = Limiter(rate, channels);
        mix_.resize(size_t(kChunkFrames) * 4 * size_t(channels));
        Mix_SetPostMix(&MixerAudioBackend::postMix, this);
    }
}

// The order matters: sounds are halted and both hooks removed before the chunks and members they
// read are freed. mixMusic holds a pointer to player_, and postMix one to the whole backend.
MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    releaseMusic();
    Mix_HookMusic(nullptr, nullptr);
    Mix_SetPostMix(nullptr, nullptr);  // takes the audio lock: no mix is running after it
    for (auto& [path, effect] : effects_)
        if (effect.chunk) Mix_FreeChunk(effect.chunk);
    Mix_CloseAudio();  // the audio thread ends here, before player_ goes
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gMixerOpen = false;
}

// Failures are cached as well: an entry that is not playable stays in the map, so a bad path is
// neither read nor logged again. The returned pointer survives later insertions, because an
// unordered_map does not move its elements when it grows.
const MixerAudioBackend::Effect* MixerAudioBackend::effect(const std::string& path) {
    auto it = effects_.find(path);
    if (it == effects_.end()) {
        Effect e;
        std::string error;
        if (soundFileTooLarge(path, error)) {
            // nothing is read
        } else if (!decodedByUs(path)) {
            e.chunk = Mix_LoadWAV(path.c_str());
        } else {
            if (auto pcm = decodeSoundFile(path, output_, error)) e.pcm = std::move(*pcm);
        }
        // A file that decodes without error but yields no samples also ends up here.
        if (!e.playable())
            logAssetUnreadable(FileUtils::getInstance()->nameOfPath(path),
                               budget::isOverBudget(error) ? error.substr(budget::kOverBudget.size()) : std::string());
        // A playing slot points at the entry's samples: entries are never erased while the backend lives.
        it = effects_.emplace(path, std::move(e)).first;
    }
    return it->second.playable() ? &it->second : nullptr;
}

const uint8_t* MixerAudioBackend::effectData(unsigned handle, size_t& bytes) const {
    bytes = 0;
    const int c = channelOf(handle);
    if (c < 0) return nullptr;
    // pcm is read without the lock because only the main thread writes it; the audio thread just
    // follows it. Null means that the slot last started one of SDL_mixer's chunks.
    if (const std::vector<int16_t>* pcm = slots_[size_t(c)].pcm) {
        bytes = pcm->size() * sizeof(int16_t);
        return reinterpret_cast<const uint8_t*>(pcm->data());
    }
    Mix_Chunk* playing = Mix_GetChunk(c);
    bytes = playing ? playing->alen : 0;
    return playing ? playing->abuf : nullptr;
}

// Must run after a change to the slot's gain or pan or to the effects volume. With effects volume
// 0.5, gain 0.5 and pan 0.5, the volume is 32 of 128, so v is 0.25, left becomes 0.125 and right
// stays 0.25.
void MixerAudioBackend::applyVolume(int slot) {
    Slot& s = slots_[size_t(slot)];
    const int volume = mixerVolume(effectsVolume_ * s.gain);
    Mix_Volume(slot, volume);
    // The same steps of 1/128 as SDL_mixer's channels, and its pan law: the far side is cut
    // (a mono device has no sides: pan does nothing there).
    const float v = float(volume) / float(MIX_MAX_VOLUME);
    const bool stereo = output_.channels == 2;
    std::lock_guard lock(voicesMutex_);
    s.left = v * (stereo && s.pan > 0 ? 1.0f - s.pan : 1.0f);
    s.right = v * (stereo && s.pan < 0 ? 1.0f + s.pan : 1.0f);
}

// A slot sounds either through our own voice or through SDL_mixer's channel of the same number, so
// both are asked. Pausing clears neither, so a paused effect keeps its slot and its handle.
bool MixerAudioBackend::slotBusy(int slot) const {
    {
        std::lock_guard lock(voicesMutex_);
        if (slots_[size_t(slot)].active) return true;
    }
    // Outside our lock: SDL_mixer takes the device's, which the audio thread holds while it
    // waits for ours.
    return Mix_Playing(slot) != 0;
}

unsigned MixerAudioBackend::playEffect(const std::string& fullPath, bool loop, float /*pitch*/, float pan,
                                       float gain) {
    const Effect* sound = effect(fullPath);
    if (!sound) return 0;
    // Only this thread starts sounds, so a free slot stays free until it is used here.
    int slot = -1;
    // Takes the lowest free slot. When all are busy the new effect is dropped with 0, and no
    // running sound is cut off.
    for (int c = 0; c < kChannels && slot < 0; ++c)
        if (!slotBusy(c)) slot = c;
    if (slot < 0) return 0;

    Slot& s = slots_[size_t(slot)];
    // Gain and pan need no lock: the audio thread reads only the left and right values that
    // applyVolume derives from them.
    s.gain = unit(gain);
    // Out-of-range pans are clamped, so -3 becomes -1; NaN and infinities play in the centre.
    s.pan = std::isfinite(pan) ? (pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan) : 0.0f;
    applyVolume(slot);
    if (sound->chunk) {
        // SDL_mixer's own sound: its channel carries the volume and pan.
        const auto left = Uint8(std::lround(255.0f * (s.pan > 0 ? 1.0f - s.pan : 1.0f)));
        // The volume is left out here, since Mix_Volume already applies it. A pan of 0.5 gives
        // left 128 (127.5 rounded) and right 255.
        const auto right = Uint8(std::lround(255.0f * (s.pan < 0 ? 1.0f + s.pan : 1.0f)));
        Mix_SetPanning(slot, left, right);  // 255/255 removes the effect: centre
        // A loop count of -1 repeats without end, 0 plays once.
        if (Mix_PlayChannel(slot, sound->chunk, loop ? -1 : 0) < 0) return 0;
        std::lock_guard lock(voicesMutex_);
        s.pcm = nullptr;
    } else {
        // Ours: it starts with the next block the device asks for.
        std::lock_guard lock(voicesMutex_);
        // All four fields change under one lock, so the audio thread cannot see the slot active
        // with the previous sound's position or samples.
        s.pcm = &sound->pcm;
        s.position = 0;
        s.loop = loop;
        s.active = true;
    }

    // Taken only after the sound has started, so a failed start uses up no number. Storing it in
    // the slot also makes the slot forget the handle of the effect that ended there.
    const unsigned handle = nextHandle_++;
    if (nextHandle_ == 0) nextHandle_ = 1;  // 0 means "nothing plays"
    s.handle = handle;
    return handle;
}

int MixerAudioBackend::channelOf(unsigned handle) const {
    if (handle == 0) return -1;
    for (int c = 0; c < kChannels; ++c) {
        // An effect that ran to its end leaves its number in the slot until the next start, so a
        // match alone does not prove that it still sounds.
        if (slots_[size_t(c)].handle == handle) return slotBusy(c) ? c : -1;
    }
    return -1;
}

bool MixerAudioBackend::isEffectPlaying(unsigned handle) const { return channelOf(handle) >= 0; }

int MixerAudioBackend::channelVolume(unsigned handle) const {
    const int c = channelOf(handle);
    // A volume of -1 only queries. This works for our own effects too, because applyVolume sets
    // the channel's volume for both kinds.
    return c < 0 ? -1 : Mix_Volume(c, -1);
}

// Stops whichever kind the slot plays: halting an idle channel or clearing an inactive voice does
// nothing. The channel is halted before the lock is taken.
void MixerAudioBackend::stopEffect(unsigned handle) {
    const int c = channelOf(handle);
    if (c < 0) return;
    Mix_HaltChannel(c);
    std::lock_guard lock(voicesMutex_);
    slots_[size_t(c)].active = false;
    slots_[size_t(c)].handle = 0;
}

void MixerAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::lock_guard lock(voicesMutex_);
    for (Slot& s : slots_) {
        s.active = false;
        s.handle = 0;
    }
}

void MixerAudioBackend::postMix(void* backend, uint8_t* stream, int bytes) {
    auto* self = static_cast<MixerAudioBackend*>(backend);
    if (bytes <= 0) return;
    std::lock_guard lock(self->voicesMutex_);
    if (self->held_) {
        std::fill(stream, stream + bytes, uint8_t(0));  // a test pulls the sound instead
        return;
    }
    self->finishMix(reinterpret_cast<int16_t*>(stream), size_t(bytes) / self->output_.frameBytes());
}

// Converts the device's block to floating point, adds the active effects, limits the sum and
// writes it back in place. The stream must already hold the music and SDL_mixer's channels.
void MixerAudioBackend::finishMix(int16_t* stream, size_t frames) {
    const size_t n = size_t(output_.channels);
    const size_t samples = frames * n;
    if (mix_.size() < samples) mix_.resize(samples);  // a device block larger than asked for
    constexpr float kScale = 1.0f / 32768.0f;
    for (size_t i = 0; i < samples; ++i) mix_[i] = float(stream[i]) * kScale;
    // While paused, positions do not move, so effects resume at the same frame. The music in the
    // stream still passes through the limiter.
    if (!effectsPaused_) {
        for (Slot& s : slots_) {
            if (!s.active) continue;
            const int16_t* pcm = s.pcm->data();
            const size_t length = s.pcm->size() / n;
            // Folds the 16-bit scaling into the volume: at a side volume of 0.5, a sample of 16384
            // adds 0.25.
            const float gains[2] = {s.left * kScale, s.right * kScale};
            for (size_t f = 0; f < frames && s.active; ++f) {
                // The end is checked before each frame, so a loop can wrap several times in a
                // block. A 100-frame loop in a 256-frame block plays 100, 100 and 56 frames, and
                // the next block goes on from frame 56. The length check keeps an empty loop from
                // reading a frame.
                if (s.position >= length) {
                    if (!s.loop || length == 0) {
                        s.active = false;
                        break;
                    }
                    s.position = 0;
                }
                const int16_t* frame = pcm + s.position * n;
                if (n == 2) {
                    mix_[2 * f] += float(frame[0]) * gains[0];
                    mix_[2 * f + 1] += float(frame[1]) * gains[1];
                } else {
                    // On a mono device applyVolume leaves both sides equal, so the left gain is
                    // the whole volume.
                    mix_[f] += float(frame[0]) * gains[0];
                }
                ++s.position;
            }
            // Frees the slot at once when the sound ends exactly with the block, instead of one
            // block later.
            if (!s.loop && s.position >= length) s.active = false;
        }
    }
    limiter_.process(mix_.data(), frames);
    for (size_t i = 0; i < samples; ++i) {
        // Full scale 1.0 becomes 32768, one more than 16 bits can hold, so the clamp turns it into
        // 32767.
        const long v = std::lround(mix_[i] * 32768.0f);
        stream[i] = int16_t(std::clamp(v, -32768L, 32767L));
    }
}

// The two flags are set under their own mutexes, one after the other. No method clears them, so
// the hold lasts for the backend's life.
void MixerAudioBackend::holdDevice() {
    {
        std::lock_guard lock(player_.mutex);
        player_.held = true;
    }
    std::lock_guard lock(voicesMutex_);
    held_ = true;
}

void MixerAudioBackend::pull(int16_t* out, size_t frames) {
    // mixInto adds to what is there, so the buffer must start silent. The early returns below then
    // deliver silence.
    std::fill(out, out + frames * size_t(output_.channels), int16_t(0));
    if (!ownDecoding_) return;
    {
        std::lock_guard lock(player_.mutex);
        // Without the hold, the device and this call would both advance the same track and
        // effects.
        if (!player_.held) return;
        if (hooked_) player_.mixInto(reinterpret_cast<uint8_t*>(out), int(frames * output_.frameBytes()));
    }
    std::lock_guard lock(voicesMutex_);
    finishMix(out, frames);
}

void MixerAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = unit(volume);
    for (int c = 0; c < kChannels; ++c) applyVolume(c);
}

void MixerAudioBackend::mixMusic(void* user, uint8_t* out, int bytes) {
    auto* p = static_cast<MusicPlayer*>(user);
    std::lock_guard lock(p->mutex);
    if (!p->held) p->mixInto(out, bytes);
}

void MixerAudioBackend::MusicPlayer::mixInto(uint8_t* out, int bytes) {
    MusicPlayer* p = this;
    if (!p->stream || !p->playing || p->paused || bytes <= 0) return;
    const size_t frameBytes = sizeof(int16_t) * size_t(p->channels);
    const size_t frames = size_t(bytes) / frameBytes;
    if (p->block.size() < frames * size_t(p->channels)) p->block.resize(frames * size_t(p->channels));
    // Fewer frames than asked for means the track is over. Only those are mixed, so old samples in
    // the rest of the block are not heard.
    const size_t got = p->stream->read(p->block.data(), frames, p->loop);
    // The buffer holds silence: the music is mixed into it at its volume.
    SDL_MixAudioFormat(out, reinterpret_cast<const Uint8*>(p->block.data()), AUDIO_S16SYS, Uint32(got * frameBytes),
                       p->volume);
    if (got < frames) p->playing = false;  // the track has ended
}

// Leaves the hook in place: without a stream mixInto returns at once.
void MixerAudioBackend::releaseMusic() {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    std::unique_ptr<SoundStream> stream;
    {
        std::lock_guard lock(player_.mutex);
        player_.playing = false;
        // The stream is moved out under the lock but destroyed after it is released, so the audio
        // thread does not wait for that.
        stream = std::move(player_.stream);
    }
    musicPath_.clear();
}

void MixerAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    // The same path reuses the held track, even after it ended or was stopped. A failed load
    // leaves the path empty, so the next call tries the file again, but logs it only once.
    if ((!music_ && !player_.stream) || musicPath_ != fullPath) {
        releaseMusic();
        if (!decodedByUs(fullPath)) {
            music_ = Mix_LoadMUS(fullPath.c_str());
        } else {
            std::string error;
            // Opened before the lock is taken, so the audio thread waits only for the pointer to
            // be moved in.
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
        // A kept track starts from its beginning. The paused flag is left alone, so a track
        // started during pauseAll stays silent until resumeAll.
        player_.stream->rewind();
        player_.loop = loop;
        player_.volume = mixerVolume(musicVolume_);
        player_.playing = true;
    }
    // Hooked only after the lock is released: SDL_mixer takes the device's lock here, which the
    // audio thread holds while mixMusic waits for the player's mutex.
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

// Sets both SDL_mixer's music volume and our player's, since either may be playing. playMusic
// applies the stored value again on each start.
void MixerAudioBackend::setMusicVolume(float volume) {
    musicVolume_ = unit(volume);
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    std::lock_guard lock(player_.mutex);
    player_.volume = mixerVolume(musicVolume_);
}

// A paused track still counts as playing in both cases.
bool MixerAudioBackend::isMusicPlaying() const {
    if (music_) return Mix_PlayingMusic() != 0;
    std::lock_guard lock(player_.mutex);
    return player_.stream && player_.playing;
}

// Pauses four sources: SDL_mixer's channels and track, our effects and our track. The two mutexes
// are taken in turn, never nested.
void MixerAudioBackend::pauseAll() {
    Mix_Pause(-1);
    Mix_PauseMusic();
    {
        std::lock_guard lock(voicesMutex_);
        effectsPaused_ = true;
    }
    std::lock_guard lock(player_.mutex);
    player_.paused = true;
}

void MixerAudioBackend::resumeAll() {
    Mix_Resume(-1);
    Mix_ResumeMusic();
    {
        std::lock_guard lock(voicesMutex_);
        effectsPaused_ = false;
    }
    std::lock_guard lock(player_.mutex);
    player_.paused = false;
}

}  // namespace engine
