#pragma once
// Sound files decoded by the engine itself and converted to one output format as they are read:
// MP3 through mpg123 (gapless: the encoder's delay and padding, as its Info header gives them,
// are dropped) and WAV through SDL, told apart by their first bytes, not by their names.
//
// A file at another rate than the output's is resampled with libsamplerate (its medium-quality
// sinc converter), which is told where the file ends and then gives out what its filter still
// holds, so the sound lasts exactly as long as the file and ends with the file's last samples.
// (SDL's own audio stream, which SDL_mixer's loaders use, keeps the last ~1024 frames of a
// resampled sound back, even when flushed.) Looping runs the file again into the same
// converter, so the join has no gap and no click. A file at the output's rate is not resampled
// at all. Channels are matched by copying a mono file to both sides, mixing a stereo file down
// for a mono output, and keeping the first two of more.
//
// The output is 16-bit native-endian samples, channels interleaved. A stream is used by one
// thread at a time (the mixer's music is read on the audio thread).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SRC_STATE_tag;

namespace engine {

struct PcmFormat {
    int rate = 44100;
    int channels = 2;  // 1 or 2
    size_t frameBytes() const { return sizeof(int16_t) * size_t(channels); }
};

enum class SoundFileKind { Mp3, Wav, Other };
// What the file's first bytes say it is; Other also for a file that cannot be read.
SoundFileKind soundFileKind(const std::string& path);

// Whether the file is larger than a sound's size cap (a WAV file is read whole, and some
// decoders read any file whole); `error` then says so. Such a file is not opened.
bool soundFileTooLarge(const std::string& path, std::string& error);

class SoundStream {
public:
    // The file, ready to be read from its first sample. Null, with the reason in `error`, when it
    // is neither an MP3 nor a WAV file that decodes, or `out` is no format it can make.
    static std::unique_ptr<SoundStream> open(const std::string& path, PcmFormat out, std::string& error);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Reads up to `frames` frames into `out` and returns how many came. Fewer than asked only at
    // the end of the sound (then 0 from there on). With `loop`, the file starts again where it
    // ends and the stream does not end (unless the file holds no sample at all).
    size_t read(int16_t* out, size_t frames, bool loop);
    // Back to the first sample, forgetting whatever was converted but not read.
    void rewind();

    class Source;

private:
    SoundStream(std::unique_ptr<Source> source, PcmFormat out);
    // Converts more of the file; false once nothing more will come.
    bool produce(bool loop);

    std::unique_ptr<Source> source_;
    PcmFormat out_;
    SRC_STATE_tag* resampler_ = nullptr;  // null when the rates agree
    double ratio_ = 1;
    std::vector<float> block_;                   // the file's own channels
    std::vector<float> input_, output_;          // the output's channels, before and after resampling
    size_t inputFrame_ = 0, outputFrame_ = 0;    // how far each has been used
    bool endOfInput_ = false, ended_ = false;
    size_t passFrames_ = 0;                      // frames the file gave since it last started
};

// The whole sound in the output format. nullopt, with `error`, when the file cannot be decoded,
// holds no sample or lasts longer than budget::kEffectSeconds (the longest effect held whole).
// A file larger than a sound's size cap is not opened at all (open() refuses it too).
std::optional<std::vector<int16_t>> decodeSoundFile(const std::string& path, PcmFormat out, std::string& error);

}  // namespace engine
