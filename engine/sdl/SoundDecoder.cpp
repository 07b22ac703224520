/*
 * Turns an MP3 or WAV file into 16-bit samples through a pull chain. read() hands out what output_
 * holds and, when that is used up, calls produce(), which takes a block from the Source, matches
 * its channels into input_ and passes it through the resampler, or copies it when the rates agree.
 * Samples stay floats until read() converts them. The cursors inputFrame_ and outputFrame_ carry
 * leftovers between calls, so the block sizes of file, converter and caller need not agree. open()
 * must succeed before anything is read; decodeSoundFile() is a loop over the same stream.
 */
#include "sdl/SoundDecoder.h"

#include <SDL2/SDL.h>
#include <mpg123.h>
#include <samplerate.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/Budgets.h"

namespace engine {

// One file's own samples, block by block: 32-bit float, the file's own channels and rate.
class SoundStream::Source {
public:
    // Virtual because SoundStream deletes its source through a Source pointer; without it the MP3
    // handle would not be closed.
    virtual ~Source() = default;
    // The next block of frames into `block`; how many frames, 0 at the end of the file.
    virtual size_t next(std::vector<float>& block) = 0;
    // Back to the first sample; false when the file cannot be read again.
    virtual bool rewind() = 0;

    // Set by the derived class's open() and fixed from then on: produce() reads `channels` for
    // each block, and the resampling ratio is worked out only once from `rate`.
    int channels = 0;
    int rate = 0;
};

namespace {

// Counted in frames, so a stereo block holds 8192 floats.
constexpr size_t kBlockFrames = 4096;
// The room offered to the converter in one step. Input that does not fit through stays in input_
// for the next produce().
constexpr long kOutputFrames = 4096;

// Decodes as it is read, so only a block is in memory. Once ended_ is set, next() gives 0 until a
// rewind() succeeds.
class Mp3Source final : public SoundStream::Source {
public:
    // Also cleans up after a failed open(), which returns with the handle still set; it is null
    // only when mpg123_new() failed or open() was never called.
    ~Mp3Source() override {
        if (!handle_) return;
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }

    bool open(const std::string& path, std::string& error) {
        // Streams may be opened on several threads; call_once makes the others wait until the
        // first has finished initialising.
        static std::once_flag initialised;
        std::call_once(initialised, [] { mpg123_init(); });  // needed by older versions only
        int status = MPG123_OK;
        handle_ = mpg123_new(nullptr, &status);
        // There is no handle to ask for its last error here, so the message comes from the status
        // code alone.
        if (!handle_) {
            error = mpg123_plain_strerror(status);
            return false;
        }
        mpg123_param(handle_, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
        // The file's own rate and channels: the resampling is ours (mpg123's own is crude).
        mpg123_format_none(handle_);
        // Allows the library's rates in mono and stereo, but float as the only encoding. next()
        // relies on that when it counts bytes in units of sizeof(float).
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i) mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        long fileRate = 0;
        int encoding = 0;
        // Asking for the format reads ahead to the first frame, so a file without decodable audio
        // fails here. It also takes the initial "new format" notice, which the first read would
        // otherwise report.
        if (mpg123_open(handle_, path.c_str()) != MPG123_OK ||
            mpg123_getformat(handle_, &fileRate, &channels, &encoding) != MPG123_OK || channels < 1) {
            error = mpg123_strerror(handle_);
            return false;
        }
        rate = int(fileRate);
        return true;
    }

    // The block is sized for a full read and not trimmed to what came, so callers must go by the
    // returned count and not by block.size().
    size_t next(std::vector<float>& block) override {
        block.resize(kBlockFrames * size_t(channels));
        // A format change inside the file (rare: joined streams) ends the sound there, as a
        // decoding error does.
        for (int attempt = 0; attempt < 16 && !ended_; ++attempt) {
            // A read can end the file and still deliver data: with 1000 frames left, ended_ is
            // set, 1000 is returned, and the next call gives 0. Reads that bring no frames are
            // retried, at most 16 times, so a stream that yields nothing cannot hold the caller
            // here.
            size_t bytes = 0;
            const int status = mpg123_read(handle_, block.data(), block.size() * sizeof(float), &bytes);
            if (status == MPG123_NEW_FORMAT && sameFormat()) continue;
            if (status != MPG123_OK) ended_ = true;
            if (const size_t frames = bytes / sizeof(float) / size_t(channels); frames > 0) return frames;
        }
        ended_ = true;
        return 0;
    }

    // Clears ended_ after a decoding error as well as after a normal end. If the seek fails,
    // ended_ stays set and next() keeps returning 0.
    bool rewind() override {
        ended_ = mpg123_seek(handle_, 0, SEEK_SET) < 0;
        return !ended_;
    }

private:
    // Compares with what open() recorded. The encoding needs no check, since float is the only one
    // enabled.
    bool sameFormat() {
        long r = 0;
        int c = 0, e = 0;
        return mpg123_getformat(handle_, &r, &c, &e) == MPG123_OK && r == rate && c == channels;
    }

    mpg123_handle* handle_ = nullptr;
    bool ended_ = false;
};

// Holds the whole file as floats from open() on, so next() only copies and rewind() cannot fail.
class WavSource final : public SoundStream::Source {
public:
    bool open(const std::string& path, std::string& error) {
        SDL_AudioSpec format{};
        Uint8* data = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV(path.c_str(), &format, &data, &length)) {
            error = SDL_GetError();
            return false;
        }
        channels = format.channels;
        rate = format.freq;
        // Whole frames, as floats: a change of sample format only, no resampling.
        const size_t frameBytes = size_t(SDL_AUDIO_BITSIZE(format.format) / 8) * size_t(std::max(1, channels));
        // Drops a partial frame at the end: with 4-byte frames, 1003 bytes become 1000. Otherwise
        // the channels of the last frame would be incomplete.
        length = Uint32(length / frameBytes * frameBytes);
        SDL_AudioCVT cvt;
        const int built = SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, format.channels, format.freq);
        bool ok = built >= 0 && channels >= 1;
        if (ok) {
            // The conversion works in place, so the buffer needs room for the grown result: 16-bit
            // samples double in size as floats. len_mult is the factor SDL asks for.
            std::vector<Uint8> work(size_t(length) * size_t(std::max(1, cvt.len_mult)));
            std::memcpy(work.data(), data, length);
            cvt.buf = work.data();
            cvt.len = int(length);
            ok = built == 0 || SDL_ConvertAudio(&cvt) == 0;
            // With built == 0 the data is float already and no conversion ran, so len_cvt says
            // nothing and the original length counts.
            const size_t converted = built == 0 ? length : size_t(cvt.len_cvt);
            if (ok) samples_.assign(reinterpret_cast<const float*>(work.data()),
                                    reinterpret_cast<const float*>(work.data()) + converted / sizeof(float));
        }
        SDL_FreeWAV(data);
        if (!ok) error = SDL_GetError();
        return ok;
    }

    // A file of 10000 frames comes as 4096, 4096, 1808 and then 0. position_ never passes the
    // frame count, so the unsigned subtraction cannot wrap.
    size_t next(std::vector<float>& block) override {
        const size_t c = size_t(channels);
        const size_t frames = std::min(kBlockFrames, samples_.size() / c - position_);
        block.assign(samples_.begin() + long(position_ * c), samples_.begin() + long((position_ + frames) * c));
        position_ += frames;
        return frames;
    }

    bool rewind() override {
        position_ = 0;
        return true;
    }

private:
    std::vector<float> samples_;
    size_t position_ = 0;  // in frames
};

// Appends `frames` frames of `from` channels to `out` in `to` channels (1 or 2).
void matchChannels(const std::vector<float>& in, size_t frames, int from, int to, std::vector<float>& out) {
    // Mixing down takes the average, not the sum, so two full-scale sides stay at full scale: 0.8
    // and 0.4 give 0.6. A file with more than two channels is mixed from its first two.
    for (size_t f = 0; f < frames; ++f) {
        const float* p = in.data() + f * size_t(from);
        if (to == 1) {
            out.push_back(from == 1 ? p[0] : 0.5f * (p[0] + p[1]));
        } else {
            out.push_back(p[0]);
            out.push_back(from == 1 ? p[0] : p[1]);
        }
    }
}

}  // namespace

// The length read is checked before each comparison, so a short file is not matched on the zeros
// in `head`. For the frame test, FF FB passes (FB & 06 is 02), while FF F1 fails (F1 & 06 is 0).
SoundFileKind soundFileKind(const std::string& path) {
    unsigned char head[12] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return SoundFileKind::Other;
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) return SoundFileKind::Wav;
    if (n >= 3 && std::memcmp(head, "ID3", 3) == 0) return SoundFileKind::Mp3;
    // An MPEG audio frame: the 11-bit sync word and a layer (00 would be AAC's ADTS).
    if (n >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0) return SoundFileKind::Mp3;
    return SoundFileKind::Other;
}

// The ".wav" cap applies to MP3 files too. When the file cannot be examined the answer is false
// and `error` is untouched, leaving the report to whoever opens it.
bool soundFileTooLarge(const std::string& path, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || uint64_t(st.st_size) <= budget::fileKind(".wav").maxBytes) return false;
    error = std::string(budget::kOverBudget) + budget::tooLargeReason(".wav", uint64_t(st.st_size));
    return true;
}

std::unique_ptr<SoundStream> SoundStream::open(const std::string& path, PcmFormat out, std::string& error) {
    if (out.rate <= 0 || (out.channels != 1 && out.channels != 2)) {
        error = "the output must be mono or stereo";
        return nullptr;
    }
    if (soundFileTooLarge(path, error)) return nullptr;
    std::unique_ptr<Source> source;
    switch (soundFileKind(path)) {
        case SoundFileKind::Mp3: {
            auto mp3 = std::make_unique<Mp3Source>();
            if (!mp3->open(path, error)) return nullptr;
            source = std::move(mp3);
            break;
        }
        case SoundFileKind::Wav: {
            auto wav = std::make_unique<WavSource>();
            if (!wav->open(path, error)) return nullptr;
            source = std::move(wav);
            break;
        }
        case SoundFileKind::Other: error = "neither MP3 nor WAV"; return nullptr;
    }
    // The rate is the divisor of the resampling ratio below.
    if (source->rate <= 0) {
        error = "no sample rate";
        return nullptr;
    }
    // Owned from here on, so the early return below also frees the source.
    std::unique_ptr<SoundStream> stream(new SoundStream(std::move(source), out));
    if (stream->source_->rate != out.rate) {
        int status = 0;
        // The converter is made for the output's channel count because produce() matches channels
        // before resampling. The ratio is output over input: 22050 Hz to 44100 Hz gives 2.
        stream->resampler_ = src_new(SRC_SINC_MEDIUM_QUALITY, out.channels, &status);
        if (!stream->resampler_) {
            error = src_strerror(status);
            return nullptr;
        }
        stream->ratio_ = double(out.rate) / double(stream->source_->rate);
    }
    return stream;
}

SoundStream::SoundStream(std::unique_ptr<Source> source, PcmFormat out) : source_(std::move(source)), out_(out) {}

SoundStream::~SoundStream() {
    if (resampler_) src_delete(resampler_);
}

// Does one step and may return true with output_ empty: after a loop's rewind, or while the
// converter is still filling its filter. read() therefore calls again. The passFrames_ test stops
// a looped file that yields no frames from being rewound for ever.
bool SoundStream::produce(bool loop) {
    const size_t channels = size_t(out_.channels);
    if (inputFrame_ * channels >= input_.size() && !endOfInput_) {
        input_.clear();
        inputFrame_ = 0;
        if (const size_t frames = source_->next(block_); frames > 0) {
            passFrames_ += frames;
            matchChannels(block_, frames, source_->channels, out_.channels, input_);
        } else if (loop && passFrames_ > 0 && source_->rewind()) {
            passFrames_ = 0;  // on into the same converter: the join is seamless
            return true;
        } else {
            endOfInput_ = true;
        }
    }
    const size_t available = input_.size() / channels - inputFrame_;
    outputFrame_ = 0;
    if (!resampler_) {
        // Without a converter the whole rest of the input moves over at once, so the next call
        // fetches a new block.
        output_.assign(input_.begin() + long(inputFrame_ * channels), input_.end());
        inputFrame_ += available;
        return available > 0 || !endOfInput_;
    }
    output_.resize(size_t(kOutputFrames) * channels);
    SRC_DATA data{};
    data.data_in = input_.data() + inputFrame_ * channels;
    data.input_frames = long(available);
    data.data_out = output_.data();
    data.output_frames = kOutputFrames;
    data.end_of_input = endOfInput_ ? 1 : 0;  // then the converter gives out what it holds
    data.src_ratio = ratio_;
    // output_ was enlarged before the call, so it is emptied here lest read() play samples that
    // were never made.
    if (src_process(resampler_, &data) != 0) {
        output_.clear();
        return false;
    }
    inputFrame_ += size_t(data.input_frames_used);
    output_.resize(size_t(data.output_frames_gen) * channels);
    // The three conditions must hold together. No output alone can mean that the converter wants
    // more input, and the end of input alone can leave samples in its filter.
    return !(endOfInput_ && data.output_frames_gen == 0 && inputFrame_ * channels >= input_.size());
}

// Asked for 1000 frames with 300 waiting, it copies 300, calls produce() and goes on filling at
// frame 300. The conversion to 16 bits counts samples, not frames, and clips values beyond full
// scale.
size_t SoundStream::read(int16_t* out, size_t frames, bool loop) {
    const size_t channels = size_t(out_.channels);
    size_t got = 0;
    while (got < frames) {
        if (const size_t have = output_.size() / channels - outputFrame_; have > 0) {
            const size_t n = std::min(have, frames - got);
            src_float_to_short_array(output_.data() + outputFrame_ * channels, out + got * channels, int(n * channels));
            outputFrame_ += n;
            got += n;
            continue;
        }
        if (ended_) break;
        if (!produce(loop)) ended_ = true;
    }
    return got;
}

// The converter is reset along with the buffers, or its filter would mix the old position's last
// samples into the start. ended_ must be cleared too, since read() stops for good once it is set.
void SoundStream::rewind() {
    source_->rewind();
    if (resampler_) src_reset(resampler_);
    input_.clear();
    output_.clear();
    inputFrame_ = outputFrame_ = 0;
    endOfInput_ = ended_ = false;
    passFrames_ = 0;
}

std::optional<std::vector<int16_t>> decodeSoundFile(const std::string& path, PcmFormat out, std::string& error) {
    auto stream = SoundStream::open(path, out, error);
    if (!stream) return std::nullopt;
    constexpr size_t kFrames = 8192;
    const size_t channels = size_t(out.channels);
    // An effect is held whole while it plays: one longer than the cap is refused as soon as
    // decoding passes it, before it costs more (music is streamed, and has no such cap).
    const size_t maxFrames = size_t(budget::kEffectSeconds) * size_t(out.rate);
    // Grows by a full chunk and is cut back to what came. A short read marks the end; a sound of
    // exactly 8192 frames takes a second read that returns 0. Looping is off, as a looped read
    // would not come up short.
    std::vector<int16_t> pcm;
    for (;;) {
        const size_t start = pcm.size();
        pcm.resize(start + kFrames * channels);
        const size_t frames = stream->read(pcm.data() + start, kFrames, false);
        pcm.resize(start + frames * channels);
        if (pcm.size() > maxFrames * channels) {
            error = std::string(budget::kOverBudget) + "longer than " + std::to_string(budget::kEffectSeconds) +
                    " s, the longest sound effect";
            return std::nullopt;
        }
        if (frames < kFrames) break;
    }
    if (pcm.empty()) {
        error = "no sound in the file";
        return std::nullopt;
    }
    return pcm;
}

}  // namespace engine
