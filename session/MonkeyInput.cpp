/*
 * Turns one stream of random draws into gestures, each queued on the session as touch or key
 * events and spread over frames passed through Frames. play() sets the two pointers that every
 * gesture uses, so the gestures work only inside it. Every choice takes its draws from the same
 * state, so adding, dropping or reordering a draw changes all the play that follows for a given
 * seed. Time is checked before input is queued, so the last gesture may stop halfway.
 */
#include "MonkeyInput.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "ScreenNodes.h"
#include "platform/Touch.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Stage.h"

using namespace engine;

namespace {

constexpr int kBackKey = int(KeyCode::Back);

}  // namespace

// Multiplying by an odd constant modulo 2^64 gives each seed a state of its own, and the added
// constant keeps seed 0 from starting at zero.
MonkeyInput::MonkeyInput(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

// splitmix64: small, fast and the same on every platform.
uint64_t MonkeyInput::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// between(6, 90) takes the draw modulo 85 and adds 0 to 84 to 6. `hi` must not be below `lo`, as
// hi - lo + 1 is the divisor.
long MonkeyInput::between(long lo, long hi) { return lo + long(next() % uint64_t(hi - lo + 1)); }

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
// stays below 1.
double MonkeyInput::unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

void MonkeyInput::play(Session& session, Frames& frames) {
    session_ = &session;
    frames_ = &frames;
    while (timeLeft()) gesture();
    frames_ = nullptr;
    session_ = nullptr;
}

void MonkeyInput::gesture() {
    // One draw picks the gesture by cumulative limits: 0.60 lies between 0.58 and 0.65 and gives a
    // rub, which so has a 7 in 100 chance.
    const double roll = unit();
    if (roll < 0.38) {
        tapAt(pointOnNode(), between(0, 8));
    } else if (roll < 0.58) {
        const Vec2 from = pointOnNode();
        const Vec2 to = chance(0.5) ? pointOnNode() : anywhere();
        dragAlong(from, to, between(6, 90));
    } else if (roll < 0.65) {
        rub(pointOnNode(), between(30, 180));
    } else if (roll < 0.70) {
        tapAt(pointOnNode(), between(60, 180));  // a long press
    } else if (roll < 0.80) {
        tapAt(anywhere(), between(0, 8));
    } else if (roll < 0.85) {
        dragAlong(anywhere(), anywhere(), between(6, 90));
    } else if (roll < 0.95) {
        idle(between(12, 180));
    } else if (roll < 0.985) {
        pressKey();
    } else {
        visitBackground();
    }
    idle(between(0, 20));
}

void MonkeyInput::tapAt(Vec2 p, long holdFrames) {
    if (!timeLeft()) return;
    ++touches_;
    session_->queueTouch(InputEvent::Kind::TouchBegan, p);
    step();
    // A touch goes down and up in different frames even with a hold of 0; in full, a tap passes
    // holdFrames + 2 frames.
    for (long i = 0; i < holdFrames && timeLeft(); ++i) step();
    if (!timeLeft()) return;
    session_->queueTouch(InputEvent::Kind::TouchEnded, p);
    step();
}

void MonkeyInput::dragAlong(Vec2 from, Vec2 to, long frames) {
    if (!timeLeft()) return;
    ++touches_;
    session_->queueTouch(InputEvent::Kind::TouchBegan, from);
    step();
    for (long i = 1; i <= frames && timeLeft(); ++i) {
        // Over 6 frames, step 3 is halfway and step 6 reaches `to`. With no frames the loop does
        // not run, so nothing is divided by zero.
        session_->queueTouch(InputEvent::Kind::TouchMoved, from + (to - from) * (float(i) / float(frames)));
        step();
    }
    if (!timeLeft()) return;
    session_->queueTouch(InputEvent::Kind::TouchEnded, to);
    step();
}

// Back and forth around a point, as a child rubs or scrubs.
void MonkeyInput::rub(Vec2 at, long frames) {
    if (!timeLeft()) return;
    ++touches_;
    const float reach = float(between(10, 80));
    const float period = float(between(8, 30));
    session_->queueTouch(InputEvent::Kind::TouchBegan, at);
    step();
    Vec2 p = at;
    for (long i = 1; i <= frames && timeLeft(); ++i) {
        const float phase = float(i) / period * 6.2831853f;
        // The height swings half as far and half as fast as the width, which draws a figure of
        // eight. With reach 40 and period 20, step 5 is 40 to the side and about 14 up or down.
        p = at + Vec2(reach * std::sin(phase), reach * 0.5f * std::sin(phase * 0.5f));
        session_->queueTouch(InputEvent::Kind::TouchMoved, p);
        step();
    }
    if (!timeLeft()) return;
    session_->queueTouch(InputEvent::Kind::TouchEnded, p);
    step();
}

void MonkeyInput::pressKey() {
    if (!timeLeft()) return;
    ++keys_;
    // Mostly the back key; now and then another key, which the game should ignore.
    session_->queueKey(chance(0.85) ? kBackKey : int(between(1, 255)));
    step();
}

void MonkeyInput::visitBackground() {
    if (!timeLeft()) return;
    session_->background();
    frames_->setAway(true);
    idle(between(1, 120));
    // Also reached when time runs out during the idling, so the session is never left in the
    // background.
    session_->foreground();
    frames_->setAway(false);
}

void MonkeyInput::idle(long frames) {
    for (long i = 0; i < frames && timeLeft(); ++i) step();
}

Vec2 MonkeyInput::anywhere() {
    const Size design = Stage::get().designSize();
    return {float(unit() * design.width), float(unit() * design.height)};
}

Vec2 MonkeyInput::pointOnNode() {
    const Scene* scene = shownScene();
    if (!scene) return anywhere();
    const Size design = Stage::get().designSize();
    const Rect screen(0, 0, design.width, design.height);
    // The drawn nodes (they and every node above them visible) with some of their box on screen.
    std::vector<Rect> boxes;
    const std::function<void(const Node&)> collect = [&](const Node& node) {
        // An invisible node hides its whole subtree, so its children are not walked.
        if (!node.isVisible()) return;
        if (&node != scene) {
            const Rect box = screenBox(node);
            // Only the part on screen counts: a box from -50 to 30 becomes 0 to 30, so the chosen
            // point is always one a finger could reach.
            const float x0 = std::max(box.getMinX(), 0.0f), x1 = std::min(box.getMaxX(), screen.size.width);
            const float y0 = std::max(box.getMinY(), 0.0f), y1 = std::min(box.getMaxY(), screen.size.height);
            if (x1 > x0 && y1 > y0) boxes.emplace_back(x0, y0, x1 - x0, y1 - y0);
        }
        for (const Node* child : node.getChildren()) collect(*child);
    };
    collect(*scene);
    if (boxes.empty()) return anywhere();
    // Each box is equally likely whatever its size, so a small button is hit as often as a wide
    // backdrop. The empty list is handled above, as it would make the divisor zero.
    const Rect& box = boxes[size_t(next() % boxes.size())];
    if (chance(0.5)) return {box.getMidX(), box.getMidY()};
    return {box.getMinX() + float(unit()) * box.size.width, box.getMinY() + float(unit()) * box.size.height};
}
