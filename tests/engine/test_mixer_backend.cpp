// The SDL_mixer backend on SDL's dummy audio driver: a real mixer with no sound card.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <lame/lame.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "audio/AudioEngine.h"
#include "sdl/SoundDecoder.h"
#include "sdl/MixerAudioBackend.h"

using engine::MixerAudioBackend;

namespace {

// A mono 16-bit PCM WAV file of `frames` samples of a quiet tone.
std::string wav(uint32_t frames, uint32_t rate = 22050) {
    std::string out;
    auto u32 = [&out](uint32_t v) { for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff); };
    auto u16 = [&out](uint16_t v) { out += char(v & 0xff); out += char(v >> 8); };
    const uint32_t dataBytes = frames * 2;
    out += "RIFF"; u32(36 + dataBytes); out += "WAVE";
    out += "fmt "; u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out += "data"; u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) u16(uint16_t(int16_t(1000 * std::sin(double(i) * 0.1))));
    return out;
}

// An MP3 file of `frames` frames of a loud tone, with the encoder's Info header, which tells
// decoders the file's exact length (its delay and padding).
std::string mp3(int rate, int channels, int frames) {
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_VBR(lame, vbr_default);
    lame_set_bWriteVbrTag(lame, 1);
    lame_set_write_id3tag_automatic(lame, 0);
    EXPECT_GE(lame_init_params(lame), 0);
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        left[size_t(i)] = 0.6f * float(std::sin(double(i) * 2 * M_PI * 440 / rate));
        right[size_t(i)] = 0.6f * float(std::sin(double(i) * 2 * M_PI * 660 / rate));
    }
    std::vector<unsigned char> out(size_t(frames) * 2 + 65536);
    int n = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), frames, out.data(), int(out.size()));
    n += lame_encode_flush(lame, out.data() + n, int(out.size()) - n);
    unsigned char tag[4096];
    const size_t tagBytes = lame_get_lametag_frame(lame, tag, sizeof tag);
    lame_close(lame);
    std::copy(tag, tag + tagBytes, out.begin());  // over the Info frame written first
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(n));
}

class MixerBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // before the audio subsystem starts
        std::string error;
        mixer = MixerAudioBackend::open(error);
        ASSERT_TRUE(mixer) << error;
        tone = files.write("tone.wav", wav(22050));
        other = files.write("other.wav", wav(11025));
    }
    void TearDown() override {
        mixer.reset();
        engine::AudioEngine::getInstance()->reset();  // in case a test handed it the mixer
    }

    TempDir files;
    std::string tone, other;
    std::unique_ptr<MixerAudioBackend> mixer;
};

}  // namespace

TEST_F(MixerBackendTest, HandlesAreNeverReusedEvenWhenAChannelIs) {
    const unsigned first = mixer->playEffect(tone, true, 1, 0, 1);
    ASSERT_NE(first, 0u);
    const int channel = mixer->channelOf(first);
    ASSERT_GE(channel, 0);
    mixer->stopEffect(first);
    EXPECT_FALSE(mixer->isEffectPlaying(first));

    // The freed channel takes the next effect, under a new handle.
    const unsigned second = mixer->playEffect(other, true, 1, 0, 1);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(mixer->channelOf(second), channel);
    // Stopping the old handle again must not stop the newer sound on its old channel.
    mixer->stopEffect(first);
    EXPECT_TRUE(mixer->isEffectPlaying(second));

    const unsigned third = mixer->playEffect(tone, true, 1, -0.5f, 1);
    EXPECT_NE(third, second);
    EXPECT_NE(third, first);
    EXPECT_NE(mixer->channelOf(third), channel);
}

TEST_F(MixerBackendTest, StopAllStopsEveryEffectAndFreesTheChannels) {
    unsigned handles[MixerAudioBackend::kChannels];
    for (unsigned& h : handles) {
        h = mixer->playEffect(tone, true, 1, 0, 1);
        ASSERT_NE(h, 0u);
    }
    // Every channel is busy: one more effect plays nothing.
    EXPECT_EQ(mixer->playEffect(tone, false, 1, 0, 1), 0u);
    mixer->stopAllEffects();
    for (unsigned h : handles) EXPECT_FALSE(mixer->isEffectPlaying(h)) << h;
    EXPECT_NE(mixer->playEffect(tone, false, 1, 0, 1), 0u);
}

TEST_F(MixerBackendTest, VolumesMapOntoTheMixerScale) {
    const unsigned half = mixer->playEffect(tone, true, 1, 0, 0.5f);
    const unsigned full = mixer->playEffect(tone, true, 1, 0, 1);
    EXPECT_EQ(mixer->channelVolume(half), 64);
    EXPECT_EQ(mixer->channelVolume(full), 128);
    mixer->setEffectsVolume(0.5f);  // playing effects follow the effects volume
    EXPECT_EQ(mixer->channelVolume(half), 32);
    EXPECT_EQ(mixer->channelVolume(full), 64);
    const unsigned loud = mixer->playEffect(tone, true, 1, 0, 7);  // gain beyond 1 is full
    EXPECT_EQ(mixer->channelVolume(loud), 64);
    mixer->setEffectsVolume(0);
    EXPECT_EQ(mixer->channelVolume(full), 0);
}

TEST_F(MixerBackendTest, AFileThatIsNoSoundPlaysNothingAndLogsOnce) {
    TraceCapture trace;
    const std::string broken = files.write("broken.mp3", "this is not audio");
    EXPECT_EQ(mixer->playEffect(broken, false, 1, 0, 1), 0u);
    EXPECT_EQ(mixer->playEffect(broken, false, 1, 0, 1), 0u);
    EXPECT_EQ(mixer->playEffect(files.path + "absent.wav", false, 1, 0, 1), 0u);
    mixer->playMusic(broken, true);
    mixer->playMusic(broken, true);
    EXPECT_FALSE(mixer->isMusicPlaying());
    // One line for each file, whether it is asked for as an effect or as music.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"log asset unreadable: \"" + broken + "\"",
                                                     "log asset unreadable: \"" + files.path + "absent.wav\""}));
    // A sound that decodes still plays afterwards.
    EXPECT_NE(mixer->playEffect(tone, false, 1, 0, 1), 0u);
}

TEST_F(MixerBackendTest, ASoundOfTheAssetFoldersIsLoggedByItsName) {
    TraceCapture trace;
    const std::string broken = files.write("sfx/broken.mp3", "this is not audio");
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(files.path);
    EXPECT_EQ(mixer->playEffect(broken, false, 1, 0, 1), 0u);
    mixer->playMusic(broken, true);
    engine::FileUtils::getInstance()->reset();
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"log asset unreadable: \"sfx/broken.mp3\""}));
}

// A sound an upper layer holds broken plays from the next layer down, logged once.
TEST_F(MixerBackendTest, ABrokenEffectOfAnUpperLayerPlaysFromTheNextOne) {
    TempDir upper;
    upper.write("pop.wav", "this is not audio");
    files.write("pop.wav", wav(2205));
    engine::FileUtils* layers = engine::FileUtils::getInstance();
    layers->setArtPaths({upper.path});
    layers->setDefaultResourceRootPath(files.path);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    MixerAudioBackend* backend = mixer.get();
    audio->setBackend(std::move(mixer));
    TraceCapture trace;
    audio->playEffect("pop.wav");
    audio->playEffect("pop.wav");
    layers->reset();
    EXPECT_EQ(trace.lines[1], "log asset unreadable: \"pop.wav\"");
    EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "log asset unreadable: \"pop.wav\""), 1);
    size_t bytes = 0;
    EXPECT_NE(backend->effectData(2, bytes), nullptr);  // the second play's handle
}

TEST_F(MixerBackendTest, MusicStopKeepsTheTrackUnlessToldToReleaseIt) {
    mixer->playMusic(tone, true);
    EXPECT_TRUE(mixer->isMusicPlaying());
    mixer->stopMusic(false);
    EXPECT_FALSE(mixer->isMusicPlaying());
    EXPECT_EQ(mixer->musicPath(), tone);
    mixer->playMusic(tone, true);
    EXPECT_TRUE(mixer->isMusicPlaying());
    mixer->playMusic(other, true);  // a new track replaces the old
    EXPECT_EQ(mixer->musicPath(), other);
    mixer->stopMusic(true);
    EXPECT_FALSE(mixer->isMusicPlaying());
    EXPECT_EQ(mixer->musicPath(), "");
}

TEST_F(MixerBackendTest, TheMixerIsOnePerProcess) {
    std::string error;
    EXPECT_FALSE(MixerAudioBackend::open(error));
    EXPECT_NE(error.find("already open"), std::string::npos) << error;
}

TEST_F(MixerBackendTest, TheFacadeStopsEffectsByItsOwnIds) {
    auto* audio = engine::AudioEngine::getInstance();
    audio->reset();
    MixerAudioBackend* backend = mixer.get();
    audio->setBackend(std::move(mixer));
    const unsigned id = audio->playEffect(tone, true);
    const unsigned other = audio->playEffect(tone, true);
    const int channel = backend->channelOf(1);  // the backend's first handle
    ASSERT_GE(channel, 0);
    audio->stopEffect(id);
    EXPECT_FALSE(backend->isEffectPlaying(1));
    EXPECT_TRUE(backend->isEffectPlaying(2));
    audio->stopEffect(other);
    EXPECT_FALSE(backend->isEffectPlaying(2));
    audio->reset();  // closes the mixer
}

TEST(MixerBackend, NoDeviceIsAnErrorNotACrash) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_FALSE(MixerAudioBackend::open(error));
    EXPECT_FALSE(error.empty());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(MixerAudioBackend::open(error)) << error;  // and nothing was left half open
}

// Sounds at another rate than the mixer's come out whole: as long as the file itself, to its
// last sample, mono or stereo; as an effect (decoded at once) and as music (read as it plays).
TEST_F(MixerBackendTest, SoundsAtAnyRateReachTheMixerWhole) {
    const engine::PcmFormat out = mixer->outputFormat();
    ASSERT_TRUE(mixer->decodesItself());
    for (int rate : {22050, 32000, 44100, 48000}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(channels) + " channel(s)");
            const int frames = rate * 3 / 4 + 17;
            const double fileMs = frames * 1000.0 / rate;
            const std::string path = files.write("tone-" + std::to_string(rate) + "-" + std::to_string(channels) + ".mp3",
                                                 mp3(rate, channels, frames));

            const unsigned handle = mixer->playEffect(path, false, 1, 0, 1);
            ASSERT_NE(handle, 0u);
            size_t bytes = 0;
            const auto* pcm = reinterpret_cast<const int16_t*>(mixer->effectData(handle, bytes));
            ASSERT_NE(pcm, nullptr);
            const size_t got = bytes / out.frameBytes();
            EXPECT_NEAR(got * 1000.0 / out.rate, fileMs, 2);
            // The tone is still there just before the end: the tail is the file's, not padding.
            int tail = 0;
            for (size_t i = (got - size_t(out.rate) * 4 / 1000) * size_t(out.channels); i < (got - size_t(out.rate) / 1000) * size_t(out.channels); ++i)
                tail = std::max(tail, std::abs(int(pcm[i])));
            EXPECT_GT(tail, 32768 * 0.4);

            std::string error;
            auto music = engine::SoundStream::open(path, out, error);
            ASSERT_TRUE(music) << error;
            std::vector<int16_t> block(1000 * size_t(out.channels));
            size_t streamed = 0;
            for (size_t n; (n = music->read(block.data(), 1000, false)) > 0;) streamed += n;
            EXPECT_EQ(streamed, got);
            // Looping, the stream runs on past the end of the file.
            music->rewind();
            size_t looped = 0;
            while (looped < got * 5 / 2) {
                const size_t n = music->read(block.data(), 1000, true);
                ASSERT_EQ(n, 1000u);
                looped += n;
            }
            mixer->stopAllEffects();
        }
    }
    // A WAV file (22 050 Hz, one second) the same way.
    size_t bytes = 0;
    ASSERT_NE(mixer->effectData(mixer->playEffect(tone, false, 1, 0, 1), bytes), nullptr);
    EXPECT_NEAR(double(bytes / out.frameBytes()) * 1000.0 / out.rate, 1000, 2);
}

TEST_F(MixerBackendTest, MusicOfOurOwnDecodingPlaysStopsAndIsKept) {
    const std::string path = files.write("song.mp3", mp3(22050, 1, 5 * 22050));  // outlasts the test
    mixer->playMusic(path, true);
    EXPECT_TRUE(mixer->isMusicPlaying());
    mixer->pauseAll();
    EXPECT_TRUE(mixer->isMusicPlaying());  // paused, not stopped
    mixer->resumeAll();
    mixer->stopMusic(false);
    EXPECT_FALSE(mixer->isMusicPlaying());
    EXPECT_EQ(mixer->musicPath(), path);
    mixer->playMusic(path, false);
    EXPECT_TRUE(mixer->isMusicPlaying());
    mixer->playMusic(tone, true);  // a WAV file: also ours
    EXPECT_EQ(mixer->musicPath(), tone);
    EXPECT_TRUE(mixer->isMusicPlaying());
    mixer->stopMusic(true);
    EXPECT_FALSE(mixer->isMusicPlaying());
    EXPECT_EQ(mixer->musicPath(), "");
}

// The master stage, pulled block by block from the held device: a lone effect reaches the output
// sample for sample (only the limiter's look-ahead later), eight of it at once never reach full
// scale, an effect's slot frees at its end, a looping one goes on, and a pause holds them.
TEST_F(MixerBackendTest, EffectsAreMixedExactlyAndTheirSumIsLimited) {
    const engine::PcmFormat out = mixer->outputFormat();
    const size_t n = size_t(out.channels);
    const std::string loud = files.write("loud.mp3", mp3(out.rate, 2, out.rate / 4));  // 0.25 s at -4.4 dBFS
    mixer->holdDevice();
    auto pull = [&](size_t frames) {
        std::vector<int16_t> block(frames * n);
        mixer->pull(block.data(), frames);
        return block;
    };

    const unsigned one = mixer->playEffect(loud, false, 1, 0, 1);
    size_t bytes = 0;
    const auto* pcm = reinterpret_cast<const int16_t*>(mixer->effectData(one, bytes));
    ASSERT_NE(pcm, nullptr);
    const size_t frames = bytes / out.frameBytes();
    const size_t latency = size_t(out.rate) * 15 / 10000 + 1;  // the limiter's 1.5 ms, rounded up
    const std::vector<int16_t> got = pull(frames + latency);
    EXPECT_FALSE(mixer->isEffectPlaying(one));  // played to its end: its slot is free
    size_t delay = 0;
    while (delay < latency && got[delay * n] == 0) ++delay;
    ASSERT_LT(delay, latency);
    for (size_t i = 0; i + delay * n < got.size() && i < frames * n; ++i)
        ASSERT_EQ(got[i + delay * n], pcm[i]) << "sample " << i;

    for (int i = 0; i < 8; ++i) ASSERT_NE(mixer->playEffect(loud, false, 1, 0, 1), 0u);
    const std::vector<int16_t> eight = pull(frames + latency);
    int peak = 0;
    for (int16_t s : eight) peak = std::max(peak, std::abs(int(s)));
    EXPECT_LE(peak, int(std::lround(32768 * mixer->ceiling())));
    EXPECT_GT(peak, 32768 / 2);

    const unsigned looping = mixer->playEffect(loud, true, 1, 0, 1);
    pull(frames * 3);
    EXPECT_TRUE(mixer->isEffectPlaying(looping));
    mixer->pauseAll();
    pull(latency);  // what the limiter still held
    for (int16_t s : pull(1000)) ASSERT_EQ(s, 0);
    EXPECT_TRUE(mixer->isEffectPlaying(looping));
    mixer->resumeAll();
    int resumed = 0;
    for (int16_t s : pull(2000)) resumed = std::max(resumed, std::abs(int(s)));
    EXPECT_GT(resumed, 1000);
    mixer->stopEffect(looping);
    EXPECT_FALSE(mixer->isEffectPlaying(looping));
    pull(latency);

    // Gain and pan as SDL_mixer's channels had them: half the gain is half the sample, and a pan
    // cuts the far side (fully at -1).
    if (n == 2) {
        struct Case { float pan, gain, left, right; };
        for (const Case c : {Case{-1, 1, 1, 0}, Case{0.5f, 1, 0.5f, 1}, Case{0, 0.5f, 0.5f, 0.5f}}) {
            SCOPED_TRACE("pan " + std::to_string(c.pan) + ", gain " + std::to_string(c.gain));
            const unsigned h = mixer->playEffect(loud, false, 1, c.pan, c.gain);
            const std::vector<int16_t> got = pull(frames + latency);
            double left = 0, right = 0, sourceLeft = 0, sourceRight = 0;
            for (size_t f = 0; f < frames; ++f) {
                sourceLeft = std::max(sourceLeft, std::fabs(double(pcm[2 * f])));
                sourceRight = std::max(sourceRight, std::fabs(double(pcm[2 * f + 1])));
            }
            for (size_t f = 0; f < got.size() / 2; ++f) {
                left = std::max(left, std::fabs(double(got[2 * f])));
                right = std::max(right, std::fabs(double(got[2 * f + 1])));
            }
            EXPECT_NEAR(left / sourceLeft, c.left, 0.01);
            EXPECT_NEAR(right / sourceRight, c.right, 0.01);
            EXPECT_FALSE(mixer->isEffectPlaying(h));
        }
    }
}

// On the device itself (the dummy driver's audio thread, in real time) the master stage mixes
// the effects: a short one plays to its end and frees its slot, while a looping one goes on.
TEST_F(MixerBackendTest, TheDeviceItselfPlaysTheEffectsThroughTheMasterStage) {
    const std::string blip = files.write("blip.wav", wav(1100));  // 50 ms
    const unsigned once = mixer->playEffect(blip, false, 1, 0, 1);
    const unsigned looping = mixer->playEffect(blip, true, 1, 0, 1);
    ASSERT_TRUE(mixer->isEffectPlaying(once));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mixer->isEffectPlaying(once) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_FALSE(mixer->isEffectPlaying(once)) << "the device never played the effect";
    EXPECT_TRUE(mixer->isEffectPlaying(looping));
}
