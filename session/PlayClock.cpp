/*
 * Sums frame times into a first and a last minute, for the whole play and per scene. Both kinds
 * keep the last minute as a ring indexed by frame count modulo kMinuteFrames.
 */
#include "PlayClock.h"

#include <algorithm>

namespace {

double sum(const double* begin, const double* end) {
    double total = 0;
    for (const double* at = begin; at != end; ++at) total += *at;
    return total;
}

}  // namespace

void PlayClock::endFrame(size_t scene) {
    addFrame(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart_).count(), scene);
}

void PlayClock::addFrame(double ms, size_t scene) {
    if (frames_ < kMinuteFrames) firstMinuteMs_ += ms;
    // Frame 3600 overwrites slot 0, so the ring holds the latest 3600 times; the index needs the
    // count before it is raised.
    lastMinute_[frames_ % kMinuteFrames] = ms;
    ++frames_;
    if (scene == kNoScene) return;
    // Skipped lower numbers get empty clocks, reported as zeros.
    if (scene >= scenes_.size()) scenes_.resize(scene + 1);
    scenes_[scene].add(ms);
}

void PlayClock::Clock::add(double ms) {
    // Both lists grow together up to a full minute, after which every ring index exists.
    if (frames < kMinuteFrames) {
        first.push_back(ms);
        last.push_back(ms);
    } else {
        last[frames % kMinuteFrames] = ms;
    }
    ++frames;
}

PlayClock::Minutes PlayClock::Clock::minutes() const {
    return {frames, sum(first.data(), first.data() + first.size()), sum(last.data(), last.data() + last.size())};
}

PlayClock::Minutes PlayClock::overall() const {
    const size_t counted = std::min<uint64_t>(frames_, kMinuteFrames);
    return {frames_, firstMinuteMs_, sum(lastMinute_.data(), lastMinute_.data() + counted)};
}

std::vector<PlayClock::Minutes> PlayClock::perScene() const {
    std::vector<Minutes> out;
    out.reserve(scenes_.size());
    for (const Clock& clock : scenes_) out.push_back(clock.minutes());
    return out;
}
