#pragma once
// The number of the frame in progress. The director advances it at the start of every frame.
// Actions and schedules use it so that one started during frame n (by input, a call-back or a
// scene's set-up) gets its first time step in frame n + 1: it then lasts exactly its duration
// from the frame it was started in.
#include <cstdint>

namespace engine {

class FrameClock {
public:
    static uint64_t now() { return frame_; }
    static void advance() { ++frame_; }
    static void reset() { frame_ = 0; }

private:
    static inline uint64_t frame_ = 0;
};

}  // namespace engine
