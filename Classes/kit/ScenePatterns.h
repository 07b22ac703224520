#pragma once
// The small rules every scene's touch handlers share: a tap on a node, a node that is idle, a
// cooldown kept as a wait on the node, the press pulse and the particle burst.
//
//   if (patterns::hits(toy, touchPoint) && patterns::isIdle(toy)) {
//       patterns::startCooldown(toy, 2.33f);          // taps on it are ignored meanwhile
//       patterns::burstAt(this, "Blast_Creck.plist", toy->getPosition());
//       patterns::pressPulse(toy);
//   }
#include "action/ActionInstants.h"
#include "base/Math.h"
#include "scene/Node.h"
#include "scene/ParticleSystem.h"

namespace patterns {

// A tap on X: the point (in X's parent's space) lies inside X's bounding box.
inline bool hits(const engine::Node* node, engine::Vec2 point) {
    return node && node->getBoundingBox().containsPoint(point);
}
// X is idle: it runs no action.
inline bool isIdle(const engine::Node* node) { return node->getNumberOfRunningActions() == 0; }
// Markers: a scene keeps a node's state in its opacity or its tag (values a dump shows, so they
// stay as they are); these name the question asked of them.
inline bool markedByOpacity(const engine::Node* node, uint8_t marker) { return node->getOpacity() == marker; }
inline bool markedByTag(const engine::Node* node, int marker) { return node->getTag() == marker; }
// Keeps X busy (not idle) for `seconds`: a wait action on X, so that X's idle test refuses taps.
void startCooldown(engine::Node* node, float seconds);

// The press pulse of buttons and thumbnails: down to 0.8 and back to 1, 0.3 s each.
void pressPulse(engine::Node* node);
// Instant steps of a sequence, on the node that runs it: its opacity, its scale.
engine::CallFuncN* opacityNow(uint8_t opacity);
engine::CallFuncN* scaleNow(float x, float y);
inline engine::CallFuncN* scaleNow(float s) { return scaleNow(s, s); }

// A particle burst from `plist`, added to `parent` at `position`; nothing removes it.
engine::ParticleSystem* burstAt(engine::Node* parent, const char* plist, engine::Vec2 position);

}  // namespace patterns
