// What the speakers get from the desktop mixer when the pack's sounds pile up: the device is
// held and its blocks pulled by the test, one game frame (1/60 s) at a time, through the same
// mix and master stage the device's callback runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "PackOptions.h"
#include "sdl/MixerAudioBackend.h"

using engine::MixerAudioBackend;

namespace {

// The pack's sounds as the mixer played them before it had a master stage, measured on its
// output the same way (peak, and RMS from the first to the last sounding sample; the music over
// its first 8 s). A single sound must still come out as loud as this.
constexpr double kWowPeakDb = -4.08, kWowRmsDb = -9.63;
constexpr double kMusicPeakDb = -5.81, kMusicRmsDb = -15.44;
constexpr double kSameDb = 0.5;

struct Level {
    double peakDb = -200, rmsDb = -200;
    size_t fullScale = 0;  // samples at the 16-bit limits
};

// `maxSamples` bounds the RMS window after the first sounding sample.
Level levelOf(const std::vector<int16_t>& s, size_t maxSamples = SIZE_MAX) {
    Level level;
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 32767 || s[i] == -32768) ++level.fullScale;
        if (s[i] != 0) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first == s.size()) return level;
    if (last - first >= maxSamples) last = first + maxSamples - 1;
    double peak = 0, squares = 0;
    for (size_t i = first; i <= last; ++i) {
        const double v = std::fabs(double(s[i])) / 32768.0;
        peak = std::max(peak, v);
        squares += v * v;
    }
    level.peakDb = 20 * std::log10(peak);
    level.rmsDb = 10 * std::log10(squares / double(last - first + 1));
    return level;
}

class MixerOutput : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        mixer = MixerAudioBackend::open(error);
        ASSERT_TRUE(mixer) << error;
        ASSERT_TRUE(mixer->decodesItself());
        mixer->holdDevice();
    }

    // `seconds` of output, one game frame at a time; `atFrame(n)` runs before frame n is mixed.
    std::vector<int16_t> record(double seconds, const std::function<void(int)>& atFrame) {
        const engine::PcmFormat f = mixer->outputFormat();
        const size_t perFrame = size_t(f.rate / 60);
        std::vector<int16_t> out;
        for (int n = 0; n < int(seconds * 60); ++n) {
            atFrame(n);
            out.resize(out.size() + perFrame * size_t(f.channels));
            mixer->pull(out.data() + out.size() - perFrame * size_t(f.channels), perFrame);
        }
        return out;
    }
    void play(const char* name) {
        ASSERT_NE(mixer->playEffect(assetPackDir() + "/" + name, false, 1, 0, 1), 0u) << name;
    }

    std::unique_ptr<MixerAudioBackend> mixer;
};

}  // namespace

TEST_F(MixerOutput, PiledUpEffectsNeverClipAndASingleSoundIsAsLoudAsBefore) {
    const Level one = levelOf(record(1.2, [&](int n) { if (n == 0) play("wow_goggles.mp3"); }));
    const Level eight = levelOf(record(1.2, [&](int n) {
        for (int i = 0; n == 0 && i < 8; ++i) play("wow_goggles.mp3");  // eight in one frame
    }));
    // The splash's jingle, and a toddler tapping the logo five times within 0.15 s.
    const Level jingles = levelOf(record(2.5, [&](int n) {
        if (n == 0 || n == 2 || n == 4 || n == 6 || n == 8 || n == 9) play("QuillbyGames.mp3");
    }));
    const Level music = levelOf(record(8.2, [&](int n) {
        if (n == 0) mixer->playMusic(assetPackDir() + "/bg_dark cartoon.mp3", true);
    }), size_t(8 * mixer->outputFormat().rate * mixer->outputFormat().channels));

    const double ceilingDb = 20 * std::log10(double(mixer->ceiling()));
    for (const auto& [what, level] : {std::pair{"one wow", one}, std::pair{"eight wows", eight},
                                      std::pair{"six jingles", jingles}, std::pair{"the music", music}}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(level.fullScale, 0u);
        EXPECT_LE(level.peakDb, ceilingDb + 0.01);
    }
    EXPECT_NEAR(one.peakDb, kWowPeakDb, kSameDb);
    EXPECT_NEAR(one.rmsDb, kWowRmsDb, kSameDb);
    EXPECT_NEAR(music.peakDb, kMusicPeakDb, kSameDb);
    EXPECT_NEAR(music.rmsDb, kMusicRmsDb, kSameDb);
    EXPECT_LE(eight.peakDb - one.peakDb, 6.0);
    EXPECT_GT(eight.peakDb, one.peakDb);  // louder still, only not eight times as loud
    std::printf("figures: peak (RMS) dBFS: one wow %.2f (%.2f), eight wows %.2f (%.2f), six jingles %.2f (%.2f), "
                "the music %.2f (%.2f)\n", one.peakDb, one.rmsDb, eight.peakDb, eight.rmsDb, jingles.peakDb,
                jingles.rmsDb, music.peakDb, music.rmsDb);
}
