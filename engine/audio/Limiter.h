#pragma once
// A look-ahead peak limiter for the final mix: whatever number of voices add up, no output
// sample goes above the ceiling, and a mix that stays below the ceiling passes through exactly,
// only delayed by the look-ahead.
//
// Each frame's required gain (ceiling / its peak over the channels, or 1) is known `lookahead`
// frames before the frame is played. The gain envelope takes the smallest requirement of the
// coming window, so it has already fallen when a peak arrives; after the peak it rises back
// to 1 over the release time. The envelope is then averaged over the window, which turns the
// drop into a ramp of `lookahead` frames (no click) while still ending at or below every
// requirement in the window: the limited peak lands exactly on the ceiling, never above it.
//
// Samples are floats, full scale 1.0, channels interleaved. One limiter per stream; not
// thread-safe (the mixer runs it on its audio thread).
#include <cstddef>
#include <vector>

namespace engine {

class Limiter {
public:
    struct Settings {
        float ceiling = 0.8912509f;  // -1 dBFS: the loudest a sample may come out
        float lookaheadMs = 1.5f;    // how early a peak is seen; also the output's delay
        float releaseMs = 80.0f;     // the time the gain takes to recover (to 1 - 1/e of the way)
    };

    Limiter(int rate, int channels) : Limiter(rate, channels, Settings{}) {}
    Limiter(int rate, int channels, Settings settings);

    // Limits `frames` frames of `samples` in place. The output is the input of latency() frames
    // before (silence at first), times the gain.
    void process(float* samples, size_t frames);
    // Back to silence and full gain.
    void reset();

    size_t latency() const { return window_ - 1; }
    float ceiling() const { return ceiling_; }
    int channels() const { return channels_; }
    // The gain the latest output frame was played at (1: untouched).
    float lastGain() const { return lastGain_; }

private:
    int channels_;
    float ceiling_;
    size_t window_;          // frames of look-ahead, the current one included
    double releaseStep_;     // the share of the way back to 1 the envelope recovers each frame
    std::vector<float> required_;  // the last `window_` frames' required gains (a ring)
    std::vector<double> envelope_; // the last `window_` envelope values (a ring)
    std::vector<float> delay_;     // the last `window_ - 1` input frames (a ring)
    size_t at_ = 0;                // the ring position of the newest frame
    size_t delayAt_ = 0;
    double envelopeNow_ = 1.0;
    double envelopeSum_ = 0;       // the sum of envelope_
    size_t belowOne_ = 0;          // how many of envelope_ are below 1
    float lastGain_ = 1.0f;
};

}  // namespace engine
