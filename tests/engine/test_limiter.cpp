// The master limiter, sample by sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "audio/Limiter.h"

using engine::Limiter;

namespace {

constexpr int kRate = 44100;

// `frames` stereo frames of a tone at `amplitude`, the right side a fifth above.
std::vector<float> tone(size_t frames, float amplitude, size_t start = 0) {
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        out[2 * i] = amplitude * float(std::sin(double(i + start) * 2 * M_PI * 440 / kRate));
        out[2 * i + 1] = amplitude * float(std::sin(double(i + start) * 2 * M_PI * 660 / kRate));
    }
    return out;
}

float peakOf(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

}  // namespace

// Below the ceiling the limiter is a pure delay: every sample comes out bit for bit.
TEST(Limiter, AMixBelowTheCeilingPassesExactlyOnlyDelayed) {
    Limiter limiter(kRate, 2);
    ASSERT_GT(limiter.latency(), 0u);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-limiter.ceiling(), limiter.ceiling());
    std::vector<float> in(5000 * 2);
    for (float& s : in) s = noise(random);
    in[2 * 100] = limiter.ceiling();  // at the ceiling is still below it
    std::vector<float> out = in;
    limiter.process(out.data(), 5000);
    const size_t d = limiter.latency() * 2;
    for (size_t i = 0; i < d; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    for (size_t i = d; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - d]) << i;
    EXPECT_EQ(limiter.lastGain(), 1.0f);
}

// However loud the sum, nothing passes the ceiling; a lone spike is brought exactly to it (the
// gain is not cut further than it must), and the two sides keep their balance.
TEST(Limiter, NothingPassesTheCeilingAndALonePeakLandsOnIt) {
    struct Case { const char* what; float amplitude; };
    for (const Case c : {Case{"twice", 2.0f}, Case{"eight times", 8.0f}, Case{"a hundred times", 100.0f}}) {
        SCOPED_TRACE(c.what);
        Limiter limiter(kRate, 2);
        std::vector<float> s = tone(20000, c.amplitude * limiter.ceiling());
        limiter.process(s.data(), 20000);
        EXPECT_LE(peakOf(s), limiter.ceiling());
        EXPECT_GT(peakOf(s), 0.99f * limiter.ceiling());
    }
    Limiter limiter(kRate, 2);
    std::vector<float> s(4000 * 2, 0.1f);
    s[2 * 2000] = 3.0f;                    // the left side spikes
    s[2 * 2000 + 1] = 1.5f;                // the right side with it, half as far
    limiter.process(s.data(), 4000);
    const size_t at = 2 * (2000 + limiter.latency());
    EXPECT_NEAR(s[at], limiter.ceiling(), 1e-5);
    EXPECT_NEAR(s[at + 1], limiter.ceiling() / 2, 1e-5);
    EXPECT_LE(peakOf(s), limiter.ceiling());
}

// The gain falls as a ramp over the look-ahead (no step, no click) and, once the loud part has
// passed and the release time with it, it is 1 again and a quiet mix passes exactly once more.
TEST(Limiter, TheGainRampsDownAndRecoversToExactlyOne) {
    Limiter limiter(kRate, 1);
    const size_t window = limiter.latency() + 1;
    std::vector<float> loud(3000, 0.0f);
    for (size_t i = 1000; i < 2000; ++i) loud[i] = (i % 2 ? 1 : -1) * 4.0f * limiter.ceiling();
    std::vector<float> gains;
    for (float& s : loud) {
        limiter.process(&s, 1);
        gains.push_back(limiter.lastGain());
    }
    float steepest = 0;
    for (size_t i = 1; i < gains.size(); ++i) steepest = std::max(steepest, gains[i - 1] - gains[i]);
    EXPECT_LE(steepest, 0.75f / float(window) + 1e-4f);  // from 1 to 1/4 over the window
    EXPECT_NEAR(*std::min_element(gains.begin(), gains.end()), 0.25f, 1e-5);

    std::vector<float> quiet(kRate), in;  // a second of a quiet tone
    for (size_t i = 0; i < quiet.size(); ++i) quiet[i] = 0.3f * float(std::sin(double(i) * 0.05));
    in = quiet;
    limiter.process(quiet.data(), quiet.size());
    EXPECT_EQ(limiter.lastGain(), 1.0f);
    const size_t d = limiter.latency();
    for (size_t i = quiet.size() * 3 / 4; i < quiet.size(); ++i) ASSERT_EQ(quiet[i], in[i - d]) << i;
}

// The audio thread hands over blocks of any size: the result does not depend on them.
TEST(Limiter, BlockSizesDoNotChangeTheResult) {
    std::vector<float> whole = tone(6000, 3.0f);
    std::vector<float> pieces = whole;
    Limiter a(kRate, 2), b(kRate, 2);
    a.process(whole.data(), 6000);
    std::mt19937 random(5);
    for (size_t at = 0; at < 6000;) {
        const size_t n = std::min<size_t>(6000 - at, random() % 700);
        b.process(pieces.data() + at * 2, n);
        at += n;
    }
    EXPECT_EQ(whole, pieces);
}

TEST(Limiter, ANotANumberComesOutAsSilenceNotNoise) {
    Limiter limiter(kRate, 1);
    std::vector<float> s(500, 0.5f);
    s[100] = std::nanf("");
    limiter.process(s.data(), s.size());
    for (float v : s) {
        ASSERT_FALSE(std::isnan(v));
        ASSERT_LE(std::fabs(v), limiter.ceiling());
    }
}
