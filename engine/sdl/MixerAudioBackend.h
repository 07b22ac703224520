#pragma once
// Sound through SDL_mixer 2: the device, the music stream and the mix's last stage come from
// SDL_mixer; effects of the engine's own decoding are mixed by the backend. Decoded effects are
// cached by path for the backend's life; the music track is kept until another track replaces
// it or a stop asks for its data to be released.
//
// MP3 and WAV files are decoded and converted to the mixer's rate by the engine (SoundDecoder.h),
// effects whole, music as it plays (fed to the mixer's music hook on the audio thread), so that
// a file at any rate plays to its last sample: SDL_mixer's own loaders leave the last ~1024
// frames of a resampled sound inside SDL's resampler. Other formats (and every file, should
// the device give the mixer anything but 16-bit mono or stereo) go to SDL_mixer's loaders and
// play on its channels.
//
// The master stage: SDL_mixer adds its sources up in 16 bits and clips each sum, so eight loud
// effects at once would come out as a square wave. The backend's own effects are therefore
// added in floating point in the mixer's post-mix hook, on top of what SDL_mixer mixed (the
// music, its own channels), and the sum goes through a look-ahead limiter (audio/Limiter.h)
// before it is written back: below the limiter's ceiling (-1 dBFS) a sound comes out exactly as
// mixed, only 1.5 ms later; above it the sum is brought down to the ceiling and never clips.
//
// Handles are never reused: each effect gets the next number, and the backend remembers which
// handle each of its 32 slots plays (a slot is one of SDL_mixer's channels for its own sounds).
// Once an effect ends (stopped, or at its end) its slot stops being that handle, so stopping an
// old handle never touches a newer sound in the same slot.
//
// Volumes (0..1) map onto the mixer's 0..128: an effect's volume is the effects volume times its
// gain; pan (-1 left .. 1 right) attenuates the other side. Pitch is not supported and is
// ignored: effects always play at their recorded pitch.
//
// The mixer is one per process, so only one backend can be open at a time. Used from the main
// thread only; what the audio thread reads is guarded by the backend's own mutexes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Limiter.h"
#include "sdl/SoundDecoder.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class MixerAudioBackend final : public AudioBackend {
public:
    // Opens SDL's audio subsystem, the mixer and the default output device. Null, with the
    // reason in `error`, when the device cannot be opened or another backend holds the mixer.
    static std::unique_ptr<MixerAudioBackend> open(std::string& error);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    // Decodes the file (kept for its plays; logged once when it cannot be decoded).
    bool canPlayEffect(const std::string& fullPath) override { return effect(fullPath) != nullptr; }
    unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned handle) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool releaseData) override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;
    void pauseAll() override;
    void resumeAll() override;

    // Whether the effect of `handle` is still sounding.
    bool isEffectPlaying(unsigned handle) const;
    // The slot `handle` plays in, or -1 once it has ended.
    int channelOf(unsigned handle) const;
    // The mixer volume (0..128) of that slot, or -1.
    int channelVolume(unsigned handle) const;
    // The path of the music track held (playing or kept), or "".
    const std::string& musicPath() const { return musicPath_; }
    // The decoded effect of `handle` while it plays: its whole sound in the mixer's format.
    const uint8_t* effectData(unsigned handle, size_t& bytes) const;
    // Whether MP3 and WAV files are decoded by the engine (see above).
    bool decodesItself() const { return ownDecoding_; }
    // The mixer's output format.
    const PcmFormat& outputFormat() const { return output_; }
    // The master limiter's ceiling, full scale 1.
    float ceiling() const { return limiter_.ceiling(); }

    // For tests that record what the speakers get, frame by frame: holdDevice() stops the
    // device from pulling sound (it plays silence) and pull() then mixes the next `frames`
    // frames into `out` exactly as the device's callback would: the music and the effects of
    // the engine's own decoding, through the master stage. (SDL_mixer's own channels and tracks
    // are mixed inside SDL_mixer and are not in it.)
    void holdDevice();
    void pull(int16_t* out, size_t frames);

    static constexpr int kChannels = 32;

private:
    MixerAudioBackend();
    struct Effect {
        std::vector<int16_t> pcm;  // our own decoding, in the output format
        Mix_Chunk* chunk = nullptr;  // or SDL_mixer's
        bool playable() const { return chunk || !pcm.empty(); }
    };
    // The decoded effect, or null (logged once per path) when it cannot be decoded.
    const Effect* effect(const std::string& path);
    void applyVolume(int slot);
    // Whether `slot` is sounding.
    bool slotBusy(int slot) const;
    void releaseMusic();
    // The music of our own decoding, read on the audio thread.
    static void mixMusic(void* player, uint8_t* out, int bytes);
    // The master stage, on the audio thread: our effects added to SDL_mixer's mix, then limited.
    static void postMix(void* backend, uint8_t* stream, int bytes);
    void finishMix(int16_t* stream, size_t frames);  // with voicesMutex_ held
    bool decodedByUs(const std::string& path) const { return ownDecoding_ && soundFileKind(path) != SoundFileKind::Other; }

    struct Slot {
        unsigned handle = 0;  // the effect this slot last started
        float gain = 1.0f;
        float pan = 0.0f;
        // An effect of our own decoding, mixed by finishMix. `active` and `position` are the
        // audio thread's to advance; these and the sides' volumes are shared under voicesMutex_.
        const std::vector<int16_t>* pcm = nullptr;
        size_t position = 0;  // in frames
        bool loop = false, active = false;
        float left = 1.0f, right = 1.0f;  // the volume and pan of each side
    };
    struct MusicPlayer {
        mutable std::mutex mutex;  // between the main thread and the audio thread
        std::unique_ptr<SoundStream> stream;
        bool playing = false, loop = false, paused = false;
        int volume = 128;  // 0..128
        int channels = 2;
        bool held = false;  // the device is held: only pull() reads the track
        std::vector<int16_t> block;
        // Mixes the next `bytes` of the track into `out` (with the mutex held).
        void mixInto(uint8_t* out, int bytes);
    };

    PcmFormat output_;
    bool ownDecoding_ = false;
    std::vector<Slot> slots_;
    std::unordered_map<std::string, Effect> effects_;  // a null chunk: cannot be decoded
    _Mix_Music* music_ = nullptr;  // a track SDL_mixer decodes
    MusicPlayer player_;           // or a track of our own decoding
    bool hooked_ = false;
    std::string musicPath_;
    std::unordered_set<std::string> unreadableMusic_;  // logged once each
    unsigned nextHandle_ = 1;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    // Between the main thread and the audio thread: the slots' playing state and volumes, and
    // the following. Never held while calling into SDL_mixer, which takes the device's lock.
    mutable std::mutex voicesMutex_;
    std::vector<float> mix_;  // the mix in floating point
    Limiter limiter_;
    bool effectsPaused_ = false;
    bool held_ = false;  // holdDevice()
};

}  // namespace engine
