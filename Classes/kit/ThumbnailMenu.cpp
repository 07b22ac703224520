/*
 * Turns a table of rows into popping, breathing thumbnails, and later turns a tap on one into a
 * change of scene. build() fills `out` by row index and openTapped() uses one index for both the
 * sprite and its row, so both calls need the same table in the same order.
 */
#include "kit/ThumbnailMenu.h"

#include "action/Builders.h"
#include "kit/SceneExit.h"
#include "kit/ScenePatterns.h"
#include "kit/ScreenGlobals.h"
#include "kit/SoundAction.h"

using namespace engine;
using namespace engine::act;

namespace ThumbnailMenu {

namespace {
constexpr float kPopStagger = 0.12f;
constexpr float kPopTime = 0.12f;
// SoundAction stops the click after this time, which is twice the length of the pop.
constexpr float kPopCueLength = 0.24f;
constexpr float kBreathTime = 1;
constexpr float kBreathSquashY = 0.97f;
constexpr unsigned kBreaths = 4294967295u;  // a repeat count that never runs out in practice

ActionInterval* breath() { return seq(scaleTo(kBreathTime, {1, kBreathSquashY}), scaleTo(kBreathTime, {1, 1})); }
}  // namespace

void build(Node* parent, std::span<const Thumbnail> rows, std::span<Sprite*> out, const Look& look) {
    float popDelay = look.firstPopDelay;
    // The stagger equals the pop time, so each thumbnail starts as the one before reaches full
    // size: a first delay of 0.1 gives 0.1, 0.22, 0.34.
    for (size_t i = 0; i < rows.size(); ++i, popDelay += kPopStagger) {
        Sprite* thumbnail = Sprite::create(rows[i].file);
        thumbnail->setScale(0);
        if (look.breatheFromTheStart) {
            // Three actions at once: the pop, its click, and the breathing.
            thumbnail->runAction(seq(delay(popDelay), scaleTo(kPopTime, 1)));
            thumbnail->runAction(seq(delay(popDelay), SoundAction::create(SceneExit::kTapCue, kPopCueLength)));
            thumbnail->runAction(forever(breath()));
        } else {
            thumbnail->runAction(seq(delay(popDelay), scaleTo(kPopTime, 1), repeat(breath(), kBreaths)));
            thumbnail->runAction(seq(delay(popDelay), SoundAction::create(SceneExit::kTapCue, kPopCueLength)));
        }
        parent->addChild(thumbnail);
        out[i] = thumbnail;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        out[i]->setPosition(isIphone5 ? rows[i].wideScreenPosition : rows[i].position);
}

bool openTapped(Node* scene, std::span<const Thumbnail> rows, std::span<Sprite* const> thumbnails, Vec2 point,
                std::span<const int> order) {
    auto tryOne = [&](size_t i) {
        // Tests the bounding box alone: endless breathing keeps an action running, so isIdle()
        // would refuse the taps.
        if (!patterns::hits(thumbnails[i], point)) return false;
        SceneExit::pressAndLeave(scene, thumbnails[i], rows[i].opens, SceneExit::kThumbnail);
        return true;
    };
    if (order.empty()) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (tryOne(i)) return true;
        return false;
    }
    // Entries are row indices used without a range check; where thumbnails overlap, the earlier
    // entry wins.
    for (int i : order)
        if (tryOne(size_t(i))) return true;
    return false;
}

}  // namespace ThumbnailMenu
