#pragma once
// The wall cost of play: how long the first and the last simulated minute took, for the whole
// play and for each scene (its frames over all its visits), so that a long run shows whether
// play grows slower, and where.
//
//   PlayClock clock;
//   clock.startFrame();
//   session.frames(1);
//   clock.endFrame(sceneIndex);        // the scene on show, or PlayClock::kNoScene
//   clock.overall().lastMinuteMs;
//
// Scenes are numbered by whoever keeps them (the monkey: in the order first entered); a number
// never seen before starts that scene's clock.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

class PlayClock {
public:
    static constexpr size_t kMinuteFrames = 3600;  // one simulated minute at 60 frames a second
    static constexpr size_t kNoScene = SIZE_MAX;

    struct Minutes {
        uint64_t frames = 0;
        double firstMinuteMs = 0, lastMinuteMs = 0;
    };

    void startFrame() { frameStart_ = std::chrono::steady_clock::now(); }
    // Ends the frame started last, crediting its wall time to the play and to `scene`.
    void endFrame(size_t scene);
    // Credits one frame of `ms` wall milliseconds (endFrame's measure, or a test's).
    void addFrame(double ms, size_t scene);

    Minutes overall() const;
    // One entry for every scene number up to the highest seen.
    std::vector<Minutes> perScene() const;

private:
    // The first kMinuteFrames frame times, and a ring of the last kMinuteFrames.
    struct Clock {
        uint64_t frames = 0;
        std::vector<double> first;
        std::vector<double> last;
        void add(double ms);
        Minutes minutes() const;
    };

    std::chrono::steady_clock::time_point frameStart_;
    // The whole play's first minute is only summed and its last a fixed ring: no growth over an
    // hour-long run.
    uint64_t frames_ = 0;
    double firstMinuteMs_ = 0;
    std::array<double, kMinuteFrames> lastMinute_{};
    std::vector<Clock> scenes_;
};
