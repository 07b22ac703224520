#pragma once
// Sound through SDL_mixer 2: each effect plays on a mixer channel, the music on the mixer's one
// music stream. Decoded effects are cached by path for the backend's life; the music track is
// kept until another track replaces it or a stop asks for its data to be released.
//
// MP3 and WAV files are decoded and converted to the mixer's rate by the engine (SoundDecoder.h),
// effects whole, music as it plays (fed to the mixer's music hook on the audio thread), so that
// a file at any rate plays to its last sample: SDL_mixer's own loaders leave the last ~1024
// frames of a resampled sound inside SDL's resampler. Other formats (and every file, should
// the device give the mixer anything but 16-bit mono or stereo) go to SDL_mixer's loaders.
//
// Handles are never reused: each effect gets the next number, and the backend remembers which
// handle each channel plays. Once an effect ends (stopped, or at its end) its channel stops
// being that handle, so stopping an old handle never touches a newer sound on the same channel.
//
// Volumes (0..1) map onto the mixer's 0..128: an effect's channel volume is the effects volume
// times its gain; pan (-1 left .. 1 right) attenuates the other side. Pitch is not supported by
// SDL_mixer 2 and is ignored: effects always play at their recorded pitch.
//
// The mixer is one per process, so only one backend can be open at a time. Used from the main
// thread only; no state is shared with the mixer's audio thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "audio/AudioEngine.h"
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
    bool canPlayEffect(const std::string& fullPath) override { return chunk(fullPath) != nullptr; }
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
    // The mixer channel `handle` plays on, or -1 once it has ended.
    int channelOf(unsigned handle) const;
    // The mixer volume (0..128) of that channel, or -1.
    int channelVolume(unsigned handle) const;
    // The path of the music track held (playing or kept), or "".
    const std::string& musicPath() const { return musicPath_; }
    // The decoded effect of `handle` while it plays: its whole sound in the mixer's format.
    const uint8_t* effectData(unsigned handle, size_t& bytes) const;
    // Whether MP3 and WAV files are decoded by the engine (see above).
    bool decodesItself() const { return ownDecoding_; }
    // The mixer's output format.
    const PcmFormat& outputFormat() const { return output_; }

    static constexpr int kChannels = 32;

private:
    MixerAudioBackend();
    struct Effect {
        std::vector<int16_t> pcm;  // our own decoding; empty for SDL_mixer's
        Mix_Chunk* chunk = nullptr;
    };
    // The decoded effect, or null (logged once per path) when it cannot be decoded.
    Mix_Chunk* chunk(const std::string& path);
    void applyVolume(int channel);
    void releaseMusic();
    // The music of our own decoding, read on the audio thread.
    static void mixMusic(void* player, uint8_t* out, int bytes);
    bool decodedByUs(const std::string& path) const { return ownDecoding_ && soundFileKind(path) != SoundFileKind::Other; }

    struct Channel {
        unsigned handle = 0;  // the effect this channel last started
        float gain = 1.0f;
    };
    struct MusicPlayer {
        mutable std::mutex mutex;  // between the main thread and the audio thread
        std::unique_ptr<SoundStream> stream;
        bool playing = false, loop = false, paused = false;
        int volume = 128;  // 0..128
        int channels = 2;
        std::vector<int16_t> block;
    };

    PcmFormat output_;
    bool ownDecoding_ = false;
    std::vector<Channel> channels_;
    std::unordered_map<std::string, Effect> effects_;  // a null chunk: cannot be decoded
    _Mix_Music* music_ = nullptr;  // a track SDL_mixer decodes
    MusicPlayer player_;           // or a track of our own decoding
    bool hooked_ = false;
    std::string musicPath_;
    std::unordered_set<std::string> unreadableMusic_;  // logged once each
    unsigned nextHandle_ = 1;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
};

}  // namespace engine
