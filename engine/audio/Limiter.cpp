#include "audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// An envelope this close to 1 is 1: the exponential recovery would otherwise never arrive, and
// a mix that is quiet again must pass through exactly.
constexpr double kUnity = 1.0 - 1e-4;
}  // namespace

Limiter::Limiter(int rate, int channels, Settings settings)
    : channels_(std::max(1, channels)),
      ceiling_(std::isfinite(settings.ceiling) && settings.ceiling > 0 ? settings.ceiling : 1.0f) {
    const double r = rate > 0 ? double(rate) : 44100.0;
    window_ = size_t(std::max(1.0, std::round(r * double(std::max(0.0f, settings.lookaheadMs)) / 1000.0)));
    const double releaseFrames = std::max(1.0, r * double(std::max(0.0f, settings.releaseMs)) / 1000.0);
    releaseStep_ = 1.0 - std::exp(-1.0 / releaseFrames);
    required_.resize(window_);
    envelope_.resize(window_);
    delay_.resize((window_ - 1) * size_t(channels_));
    reset();
}

void Limiter::reset() {
    std::fill(required_.begin(), required_.end(), 1.0f);
    std::fill(envelope_.begin(), envelope_.end(), 1.0);
    std::fill(delay_.begin(), delay_.end(), 0.0f);
    at_ = delayAt_ = 0;
    envelopeNow_ = 1.0;
    envelopeSum_ = double(window_);
    belowOne_ = 0;
    lastGain_ = 1.0f;
}

void Limiter::process(float* samples, size_t frames) {
    const size_t n = size_t(channels_);
    for (size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * n;
        float peak = 0;
        for (size_t c = 0; c < n; ++c) {
            const float a = std::fabs(frame[c]);
            peak = a > peak || !(a == a) ? a : peak;  // NaN counts as loud (it is zeroed below)
        }
        at_ = (at_ + 1) % window_;
        required_[at_] = peak > ceiling_ ? ceiling_ / peak : (peak == peak ? 1.0f : 0.0f);

        // The smallest requirement of the window: every frame still in the delay line, and this one.
        float need = 1.0f;
        for (float g : required_) need = std::min(need, g);
        envelopeNow_ = std::min(double(need), envelopeNow_ + (1.0 - envelopeNow_) * releaseStep_);
        if (envelopeNow_ >= kUnity && need >= 1.0f) envelopeNow_ = 1.0;

        const double old = envelope_[at_];
        if (old < 1.0) --belowOne_;
        if (envelopeNow_ < 1.0) ++belowOne_;
        envelope_[at_] = envelopeNow_;
        envelopeSum_ += envelopeNow_ - old;
        double gain = 1.0;
        if (belowOne_ == 0) envelopeSum_ = double(window_);  // no drift left over from limiting
        else gain = std::min(1.0, envelopeSum_ / double(window_));
        lastGain_ = float(gain);

        // Out goes the frame that entered window_ - 1 frames ago; this one takes its place.
        for (size_t c = 0; c < n; ++c) {
            float out = frame[c];
            if (!delay_.empty()) {
                float& slot = delay_[delayAt_ * n + c];
                std::swap(out, slot);
            }
            if (gain < 1.0) out = float(double(out) * gain);
            // Rounding in the running sum must not let a limited peak past the ceiling.
            out = !(out == out) ? 0.0f : std::clamp(out, -ceiling_, ceiling_);
            frame[c] = out;
        }
        if (!delay_.empty()) delayAt_ = (delayAt_ + 1) % (window_ - 1);
    }
}

}  // namespace engine
