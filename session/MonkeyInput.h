#pragma once
// The monkey's hands: seeded random input, as a toddler plays. Mostly taps and drags that
// start on the on-screen box of a drawn node of the scene on show (so it reaches buttons,
// thumbnails and draggable things), some anywhere, rubs, long presses, pauses, back keys and
// trips to the background. It depends only on the seed and on what the game shows, so the same
// seed gives the same input, draw for draw.
//
//   MonkeyInput input(seed);
//   input.play(session, frames);   // gestures until frames.timeLeft() is false
//
// It queues the input on the session; the frames themselves are passed by its caller, one at a
// time, through `Frames` (which judges and clocks them).
#include <cstdint>

#include "Session.h"
#include "base/Math.h"

class MonkeyInput {
public:
    // What the input plays through.
    class Frames {
    public:
        virtual ~Frames() = default;
        virtual bool timeLeft() const = 0;
        // Passes one frame.
        virtual void step() = 0;
        // The game was sent to the background (true) and has come back (false).
        virtual void setAway(bool away) = 0;
    };

    explicit MonkeyInput(uint64_t seed);

    // Plays gestures on `session` while `frames` has time left.
    void play(Session& session, Frames& frames);

    long touches() const { return touches_; }
    long keys() const { return keys_; }

private:
    // ---- random choices (our own generator: the game's random sources stay untouched)
    uint64_t next();
    long between(long lo, long hi);  // inclusive
    double unit();                   // [0, 1)
    bool chance(double p) { return unit() < p; }

    // ---- gestures: each queues its input and passes its frames through Frames::step()
    void gesture();
    void tapAt(engine::Vec2 p, long holdFrames);
    void dragAlong(engine::Vec2 from, engine::Vec2 to, long frames);
    void rub(engine::Vec2 at, long frames);
    void pressKey();
    void visitBackground();
    void idle(long frames);
    // A point on a drawn node of the scene on show, or anywhere when there is none.
    engine::Vec2 pointOnNode();
    engine::Vec2 anywhere();
    bool timeLeft() const { return frames_->timeLeft(); }
    void step() { frames_->step(); }

    uint64_t state_;
    long touches_ = 0, keys_ = 0;
    // Set while play() runs.
    Session* session_ = nullptr;
    Frames* frames_ = nullptr;
};
