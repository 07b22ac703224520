#pragma once
// The hand hints of the guided scenes and their glowing drop hints. A guide step starts one
// hint on the hand; the scene's touch handler stops it when the child acts.
//
//   // step 0: show the child where the glass goes
//   HandHint::drag(hand, {glassFront->getPosition(), pourTarget->getPosition()});
//   // step 4: tap the mixer's switch
//   HandHint::tap(hand, mixerSwitch->getPosition() + engine::Vec2(30, -30));
//   // the child picks the glass up
//   HandHint::stop(hand);
//   dropHint->setVisible(true);
//
//   dropHint = HandHint::addDropHint(this, {512.5f, 324.5f}, 30, engine::ParticleSystem::PositionType::Grouped);
//
// A new hint does not stop the one before: the scenes stop the hand before they start another.
#include <functional>
#include <optional>
#include <span>

#include "base/Math.h"
#include "scene/Node.h"
#include "scene/ParticleSystem.h"

namespace HandHint {

// How a hint's cycle repeats: 4294967295 times (for ever in practice) or as an endless repeat.
enum class Loop { Repeat, Forever };
inline constexpr unsigned kEndlessRepeats = 4294967295u;

// The pulse of a tap hint: down to `squash` (x, y) and back to 1, `half` seconds each way.
struct Pulse {
    float half = 0.2f;
    engine::Vec2 squash{1, 0.9f};
};
// Tap hint: the hand at `at`, shown, pulsing (by default its height to 0.9 and back, 0.2 s
// each way).
void tap(engine::Node* hand, engine::Vec2 at, Loop loop = Loop::Repeat, Pulse pulse = {});

// When a drag hint's hand appears in each cycle: as soon as it is at the start, or after the
// 0.1 s rest there.
enum class Reveal { ShowThenWait, WaitThenShow };
struct Path {
    engine::Vec2 from, to;
    float travel = 0.8f;  // seconds from `from` to `to`
    Reveal reveal = Reveal::ShowThenWait;
    Loop loop = Loop::Repeat;
};
// Drag hint, each cycle: at once to the start, shown, a 0.1 s rest, the move, a 0.1 s rest,
// hidden (with `WaitThenShow` the hand shows after the first rest).
void drag(engine::Node* hand, const Path& path);

// Sweep hint, for ever: each cycle the hand shows, moves to `to` in `out` seconds, hides (unless
// `hides` is false) and moves to `back` in `backTime` seconds. `from` first puts the hand there;
// `shownAtOnce` shows it before the first cycle.
struct Sweep {
    engine::Vec2 to;
    float out;
    engine::Vec2 back;
    float backTime;
    std::optional<engine::Vec2> from = std::nullopt;
    bool hides = true;
    bool shownAtOnce = false;
};
void sweep(engine::Node* hand, const Sweep& sweep);

// ---- guides as tables
// A point of a guide's hint: where `node` stands plus `shift` (without a node, `shift` itself).
// It is read when the step runs, after the step's preparation.
struct Spot {
    const engine::Node* node = nullptr;
    engine::Vec2 shift{};
};
// One step of a guide: what it sets up first (may be empty), then a tap hint at `from` or a drag
// hint from `from` to `to`.
struct GuideStep {
    enum class Hint { Tap, Drag } hint = Hint::Tap;
    Spot from;
    Spot to = {};
    float travel = 0.8f;
    Reveal reveal = Reveal::ShowThenWait;
    Loop loop = Loop::Repeat;
    std::function<void()> prepare = {};
};
// Runs step `index` of `guide` on the hand; false when the guide has no such step.
bool runGuide(engine::Node* hand, std::span<const GuideStep> guide, int index);

// Stops the hand's hint and hides it.
void stop(engine::Node* hand);
// Stops the hand's hint and moves it to `parking`, far off-screen, where no tap test meets it.
void park(engine::Node* hand, engine::Vec2 parking);

// The glowing hint where an object is to be dropped: "PutHint.plist" at `at`, hidden.
engine::ParticleSystem* addDropHint(engine::Node* parent, engine::Vec2 at, int z,
                                    engine::ParticleSystem::PositionType positionType);

}  // namespace HandHint
