#include "Sound.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kQuietEnd = 0.03;  // seconds of silence that end a sound that does not loop

// A fixed-seed noise source: every file gets its own seed from its name, so the same name
// always gives the same noise and two files do not sound alike.
class Noise {
public:
    explicit Noise(const std::string& name) {
        uint32_t h = 2166136261u;
        for (unsigned char c : name) h = (h ^ c) * 16777619u;
        state_ = h ? h : 1;
    }
    double next() {  // -1..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 2147483648.0 - 1.0;
    }
    double unit() { return (next() + 1) / 2; }  // 0..1

private:
    uint32_t state_;
};

// A two-pole band-pass filter around `centre` Hz (the usual biquad form).
class BandPass {
public:
    BandPass(double centre, double q) {
        const double w = kTwoPi * centre / kSampleRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0_ = alpha / a0;
        b2_ = -alpha / a0;
        a1_ = -2 * std::cos(w) / a0;
        a2_ = (1 - alpha) / a0;
    }
    double step(double x) {
        const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class OnePoleLowPass {
public:
    explicit OnePoleLowPass(double amount) : a_(amount) {}
    double step(double x) { return y_ += a_ * (x - y_); }

private:
    double a_, y_ = 0;
};

// Rises over `attack` seconds from the start and falls over `release` seconds to the end.
double envelope(double t, double length, double attack, double release) {
    return std::clamp(std::min(t / attack, (length - t) / release), 0.0, 1.0);
}

// A tone with a few harmonics, at phase `phase` (radians).
double voice(double phase, double second, double third) {
    return std::sin(phase) + second * std::sin(2 * phase) + third * std::sin(3 * phase);
}

double semitones(double f, double n) { return f * std::pow(2.0, n / 12.0); }

// "C4", "F#4", "Bb3": equal temperament with A4 at 440 Hz. 0 for a name it cannot read.
double noteFrequency(const std::string& name) {
    static const int kOffsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
    int semitone = kOffsets[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') semitone += 1, ++i;
    else if (name[i] == 'b') semitone -= 1, ++i;
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return 0;
    const int octave = name[i] - '0';
    const int fromA4 = (octave - 4) * 12 + semitone - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

struct Params {
    double length = 1;  // seconds
    double tone = 440;  // Hz; 0 for unpitched
    bool loop = false;
    bool music = false;
    std::vector<double> notes;  // Hz, one a beat
    size_t beatSamples = 0;
};

using Generator = std::function<void(const Params&, Noise&, std::vector<float>&)>;

// Each pattern fills the whole buffer (which is longer than the sound for a looping one, so
// that its end can be blended into its start).
void blip(const Params& p, Noise&, std::vector<float>& out) {
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        out[i] = float(voice(kTwoPi * p.tone * t, 0.25, 0) * std::exp(-t / (p.length * 0.35)) * envelope(t, p.length, 0.004, 0.02));
    }
}

void click(const Params& p, Noise& noise, std::vector<float>& out) {
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double body = std::sin(kTwoPi * p.tone * t) * std::exp(-t / 0.025);
        const double tick = noise.next() * std::exp(-t / 0.004) * 0.6;
        out[i] = float((body + tick) * envelope(t, p.length, 0.001, 0.01));
    }
}

void chirp(const Params& p, Noise&, std::vector<float>& out, double octaves) {
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double f = p.tone * std::pow(2.0, octaves * std::min(t / p.length, 1.0));
        phase += kTwoPi * f / kSampleRate;
        const double wobble = 0.85 + 0.15 * std::sin(kTwoPi * 6 * t);
        out[i] = float(voice(phase, 0.2, 0) * wobble * envelope(t, p.length, 0.01, 0.08));
    }
}

void trill(const Params& p, Noise&, std::vector<float>& out) {
    double phase = 0;
    constexpr double kStep = 0.07;  // seconds a pitch
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const bool high = int(t / kStep) % 2 == 1;
        phase += kTwoPi * (high ? p.tone * 1.26 : p.tone) / kSampleRate;
        const double pulse = 0.55 + 0.45 * std::fabs(std::sin(kPi * t / (2 * kStep)));
        out[i] = float(voice(phase, 0.3, 0.1) * pulse * envelope(t, p.length, 0.01, 0.1));
    }
}

void arpeggio(const Params& p, Noise&, std::vector<float>& out) {
    static constexpr double kSteps[] = {0, 4, 7, 12};
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        double v = 0;
        for (int k = 0; k < 4; ++k) {
            const double start = p.length * k / 5, since = t - start;
            if (since < 0) continue;
            v += voice(kTwoPi * semitones(p.tone, kSteps[k]) * since, 0.2, 0.05) * std::min(since / 0.005, 1.0) *
                 std::exp(-since / (p.length * 0.3));
        }
        out[i] = float(v * envelope(t, p.length, 0.002, 0.05));
    }
}

void chord(const Params& p, Noise&, std::vector<float>& out) {
    // Two short blasts ("beep-beep") for a short sound, one long one otherwise.
    const bool twice = p.length <= 0.8;
    const double blasts[2][2] = {{0, twice ? p.length * 0.42 : p.length}, {p.length * 0.55, p.length}};
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        double v = 0;
        for (int b = 0; b < (twice ? 2 : 1); ++b) {
            const double since = t - blasts[b][0], len = blasts[b][1] - blasts[b][0];
            if (since < 0 || since > len) continue;
            double tone = 0;
            for (double step : {0.0, 4.0, 7.0}) {
                const double ph = kTwoPi * semitones(p.tone, step) * since;
                tone += std::sin(ph) + 0.3 * std::sin(3 * ph) + 0.15 * std::sin(5 * ph);
            }
            v += tone * envelope(since, len, 0.01, 0.05);
        }
        out[i] = float(v);
    }
}

// Unpitched noise (or noise around the tone): a few bursts, or a steady rustle for a loop.
void noisy(const Params& p, Noise& noise, std::vector<float>& out) {
    BandPass band(p.tone > 0 ? p.tone : 1000, p.tone > 0 ? 1.5 : 0.5);
    OnePoleLowPass soft(0.35);
    const int bursts = std::max(1, int(std::lround(p.length / 0.16)));
    std::vector<double> starts;
    for (int b = 0; b < bursts; ++b) starts.push_back(p.length * b / bursts + noise.unit() * 0.02);
    const double sway = std::max(1.0, std::round(p.length / 0.25)) / p.length;  // whole cycles a loop
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double x = p.tone > 0 ? band.step(noise.next()) * 3 : soft.step(noise.next());
        double amp = 0;
        if (p.loop) {
            amp = 0.75 + 0.25 * std::sin(kTwoPi * sway * t);
        } else {
            for (double s : starts)
                if (t >= s) amp = std::max(amp, std::exp(-(t - s) / 0.05));
            amp *= envelope(t, p.length, 0.003, 0.03);
        }
        out[i] = float(x * amp);
    }
}

void hiss(const Params& p, Noise& noise, std::vector<float>& out) {
    OnePoleLowPass low(0.08), smooth(0.6);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double white = noise.next();
        const double high = smooth.step(white - low.step(white));
        const double amp = p.loop ? 1.0 : envelope(t, p.length, 0.08, 0.15) * (0.85 + 0.15 * std::sin(kTwoPi * t / p.length));
        out[i] = float(high * amp);
    }
}

void pop(const Params& p, Noise& noise, std::vector<float>& out) {
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        phase += kTwoPi * (150 + 650 * std::exp(-t / 0.03)) / kSampleRate;
        const double v = std::sin(phase) * std::exp(-t / 0.05) + noise.next() * std::exp(-t / 0.005) * 0.6;
        out[i] = float(v * envelope(t, p.length, 0.001, 0.02));
    }
}

void thud(const Params& p, Noise& noise, std::vector<float>& out) {
    double phase = 0;
    OnePoleLowPass low(0.1);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        phase += kTwoPi * p.tone * (0.5 + 0.5 * std::exp(-t / 0.05)) / kSampleRate;
        const double v = std::sin(phase) * std::exp(-t / 0.07) + low.step(noise.next()) * std::exp(-t / 0.02) * 1.5;
        out[i] = float(v * envelope(t, p.length, 0.002, 0.03));
    }
}

// Two vowel-like syllables with a wavering pitch ("no-no").
void wobble(const Params& p, Noise&, std::vector<float>& out) {
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        phase += kTwoPi * p.tone * (1 + 0.12 * std::sin(kTwoPi * 5 * t)) / kSampleRate;
        const double half = std::fmod(2 * t / p.length, 1.0);
        const double hump = std::pow(std::sin(kPi * half), 0.7);
        out[i] = float(voice(phase, 0.4, 0.2) * hump * envelope(t, p.length, 0.01, 0.02));
    }
}

// One note a beat, in turn; a soft bass under every pair of notes for music.
void melody(const Params& p, Noise&, std::vector<float>& out) {
    const size_t beat = p.beatSamples, n = p.notes.size();
    const double beatSeconds = double(beat) / kSampleRate;
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t index = i / beat;
        const double since = double(i % beat) / kSampleRate;
        const double f = p.notes[index % n];
        double v = voice(kTwoPi * f * since, 0.35, 0.12) * std::min(since / 0.015, 1.0) *
                   std::exp(-since / (beatSeconds * 0.9)) * std::clamp((beatSeconds - since) / (beatSeconds * 0.25), 0.0, 1.0);
        if (p.music) {
            const size_t pair = (index / 2) * 2;
            const double bassSince = double(i - pair * beat) / kSampleRate, bassLength = 2 * beatSeconds;
            const double bassF = p.notes[pair % n] / 2;
            v += 0.45 * std::sin(kTwoPi * bassF * bassSince) * envelope(bassSince, bassLength, 0.03, bassLength * 0.3);
        }
        out[i] = float(v);
    }
}

void babble(const Params& p, Noise& noise, std::vector<float>& out) {
    constexpr double kSyllable = 0.16, kGap = 0.05;
    const int count = std::max(1, int(p.length / (kSyllable + kGap)));
    std::vector<double> pitch;
    for (int s = 0; s < count; ++s) pitch.push_back(p.tone * (0.85 + 0.35 * noise.unit()));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const int s = int(t / (kSyllable + kGap));
        const double since = t - s * (kSyllable + kGap);
        if (s >= count || since > kSyllable) {
            out[i] = 0;
            continue;
        }
        phase += kTwoPi * pitch[size_t(s)] * (1.1 - 0.2 * since / kSyllable) / kSampleRate;
        out[i] = float(voice(phase, 0.5, 0.3) * std::pow(std::sin(kPi * since / kSyllable), 0.8));
    }
}

void motor(const Params& p, Noise& noise, std::vector<float>& out) {
    const double hum = std::max(1.0, std::round(8 * p.length)) / p.length;  // whole cycles a loop
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        double saw = 0;
        for (int h = 1; h <= 10; ++h) saw += std::sin(kTwoPi * h * p.tone * t) / h;
        const double amp = (0.8 + 0.2 * std::sin(kTwoPi * hum * t)) * (p.loop ? 1.0 : envelope(t, p.length, 0.05, 0.1));
        out[i] = float((saw * 0.6 + noise.next() * 0.08) * amp);
    }
}

void slurp(const Params& p, Noise& noise, std::vector<float>& out) {
    const int gulps = std::max(1, int(std::lround(p.length / 0.42)));
    const double gulp = p.length / gulps;
    BandPass band(p.tone * 2, 2);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double since = std::fmod(t, gulp), sounding = gulp * 0.7;
        phase += kTwoPi * p.tone * (1 + 1.2 * since / gulp) / kSampleRate;
        const double hump = since < sounding ? std::sin(kPi * since / sounding) : 0;
        out[i] = float((std::sin(phase) * 0.6 + band.step(noise.next()) * 2) * hump * envelope(t, p.length, 0.01, 0.03));
    }
}

Generator generatorFor(const std::string& pattern) {
    if (pattern == "blip") return blip;
    if (pattern == "click") return click;
    if (pattern == "chirp-up") return [](const Params& p, Noise& n, std::vector<float>& o) { chirp(p, n, o, 1); };
    if (pattern == "chirp-down") return [](const Params& p, Noise& n, std::vector<float>& o) { chirp(p, n, o, -1); };
    if (pattern == "trill") return trill;
    if (pattern == "arpeggio") return arpeggio;
    if (pattern == "chord") return chord;
    if (pattern == "noise") return noisy;
    if (pattern == "hiss") return hiss;
    if (pattern == "pop") return pop;
    if (pattern == "thud") return thud;
    if (pattern == "wobble") return wobble;
    if (pattern == "melody") return melody;
    if (pattern == "babble") return babble;
    if (pattern == "motor") return motor;
    if (pattern == "slurp") return slurp;
    return nullptr;
}

// A tune for a melody that names no notes: the two opening phrases of the birthday song, from
// the tone, one note a beat over the sound's length.
std::vector<double> defaultTune(double tone) {
    static constexpr double kSteps[] = {0, 0, 2, 0, 5, 4, 0, 0, 2, 0, 7, 5};
    std::vector<double> notes;
    for (double s : kSteps) notes.push_back(semitones(tone, s));
    return notes;
}

}  // namespace

bool synthesize(const ManifestRow& row, std::vector<float>& samples, std::string& error) {
    const Look& look = row.look;
    Params p;
    p.music = row.kind == "music";
    p.loop = look.get("loop", "no") == "yes";
    p.tone = look.number("tone", 440, error);
    if (!error.empty()) return false;
    const std::string pattern = look.get("pattern");
    const Generator generate = generatorFor(pattern);
    if (!generate) {
        error = "unknown pattern \"" + pattern + "\"";
        return false;
    }
    if (row.width <= 0) {
        error = "a sound needs its length in milliseconds";
        return false;
    }
    const bool unpitched = pattern == "noise" || pattern == "hiss" || pattern == "pop";
    if ((p.tone <= 0 && !unpitched) || p.tone < 0 || p.tone > 8000) {
        error = "pattern " + pattern + " needs a tone of 1..8000 Hz";
        return false;
    }
    size_t length = size_t(std::lround(row.width / 1000.0 * kSampleRate));
    if (pattern == "melody") {
        std::string names = look.get("notes");
        if (names.empty()) {
            p.notes = defaultTune(p.tone);
            p.beatSamples = length / p.notes.size();
        } else {
            for (size_t start = 0; start < names.size();) {
                const size_t space = std::min(names.find(' ', start), names.size());
                const double f = noteFrequency(names.substr(start, space - start));
                if (f <= 0) {
                    error = "bad note \"" + names.substr(start, space - start) + "\"";
                    return false;
                }
                p.notes.push_back(f);
                start = space + 1;
            }
            const double tempo = look.number("tempo", 0, error);
            if (!error.empty() || tempo <= 0) {
                error = "a melody with notes needs a tempo";
                return false;
            }
            p.beatSamples = size_t(std::lround(60.0 / tempo * kSampleRate));
        }
        // A whole number of passes through the notes, as near the given length as can be, so
        // that the loop ends where the tune starts again.
        const size_t pass = p.beatSamples * p.notes.size();
        length = pass * std::max<size_t>(1, size_t(std::lround(double(length) / double(pass))));
    }
    // A sound that does not loop ends in a short silence: a decoder that drops its last
    // buffer (SDL_mixer drops up to 1024 frames at 44.1 kHz) then cuts nothing but silence.
    const size_t tail = p.loop ? 0 : std::min<size_t>(size_t(kQuietEnd * kSampleRate), length / 4);
    const size_t sounding = length - tail;
    p.length = double(sounding) / kSampleRate;

    Noise noise(row.name);
    const size_t blend = p.loop ? std::min<size_t>(kSampleRate / 20, length / 4) : 0;
    std::vector<float> raw(sounding + blend, 0.0f);
    generate(p, noise, raw);
    samples.assign(raw.begin(), raw.begin() + ptrdiff_t(sounding));
    samples.resize(length, 0.0f);
    // A loop's last sample is followed by its first: blending the signal's continuation into
    // the start makes that step as smooth as any other.
    for (size_t i = 0; i < blend; ++i) {
        const float w = float(i) / float(blend);
        samples[i] = raw[i] * w + raw[length + i] * (1 - w);
    }
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    if (peak <= 0) {
        error = "the sound is silent";
        return false;
    }
    const float gain = (p.music ? 0.5f : 0.6f) / peak;
    for (float& s : samples) s *= gain;
    if (!p.loop) {
        // Start and end at silence, whatever the pattern did.
        const size_t fade = std::min<size_t>(kSampleRate / 200, sounding / 4);
        for (size_t i = 0; i < fade; ++i) {
            const float w = float(i) / float(fade);
            samples[i] *= w;
            samples[sounding - 1 - i] *= w;
        }
    }
    return true;
}

bool encodeMp3(const std::vector<float>& samples, std::string& out, std::string& error) {
    lame_global_flags* lame = lame_init();
    if (!lame) {
        error = "lame_init failed";
        return false;
    }
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_in_samplerate(lame, kSampleRate);
    lame_set_out_samplerate(lame, kSampleRate);
    // Variable bit rate at a low quality setting: about 40 kbit/s for these sounds. (At a
    // constant rate this low the encoder has no room for the Info header below.)
    lame_set_VBR(lame, vbr_default);
    lame_set_VBR_quality(lame, 7);
    lame_set_quality(lame, 5);
    // The Info header (the first frame) carries the encoder delay and padding, which decoders
    // use to drop the silence the encoder adds, so that loops join; no ID3 tag.
    lame_set_bWriteVbrTag(lame, 1);
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        error = "lame_init_params failed";
        return false;
    }
    std::vector<unsigned char> buffer(samples.size() * 5 / 4 + 7200 * 2);
    const int n = lame_encode_buffer_ieee_float(lame, samples.data(), samples.data(), int(samples.size()), buffer.data(),
                                                int(buffer.size()));
    const int tail = n < 0 ? -1 : lame_encode_flush(lame, buffer.data() + n, int(buffer.size()) - n);
    if (n < 0 || tail < 0) {
        lame_close(lame);
        error = "the MP3 encoder failed";
        return false;
    }
    buffer.resize(size_t(n + tail));
    unsigned char tag[2880];
    const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    lame_close(lame);
    if (tagSize == 0 || tagSize > buffer.size()) {
        error = "the MP3 encoder gave no Info header";
        return false;
    }
    std::copy(tag, tag + tagSize, buffer.begin());  // over the placeholder frame it wrote first
    out.assign(reinterpret_cast<const char*>(buffer.data()), buffer.size());
    return true;
}

}  // namespace assetgen
