/*
 * Supplies the short actions and the burst that touch handlers reuse. startCooldown() and
 * pressPulse() run on the node at once, so isIdle() refuses it until they end; opacityNow() and
 * scaleNow() only return a step for the caller's sequence.
 */
#include "kit/ScenePatterns.h"

#include "action/Builders.h"

using namespace engine;
using namespace engine::act;

namespace patterns {

namespace {
constexpr float kPressDepth = 0.8f;
constexpr float kPressHalf = 0.3f;
}  // namespace

void startCooldown(Node* node, float seconds) { node->runAction(delay(seconds)); }

// Takes 0.6 s and ends at scale 1, whatever scale the node had before.
void pressPulse(Node* node) { node->runAction(seq(scaleTo(kPressHalf, kPressDepth), scaleTo(kPressHalf, 1))); }

CallFuncN* opacityNow(uint8_t opacity) {
    return callN([opacity](Node* node) { node->setOpacity(opacity); });
}

CallFuncN* scaleNow(float x, float y) {
    return callN([x, y](Node* node) { node->setScale(x, y); });
}

ParticleSystem* burstAt(Node* parent, const char* plist, Vec2 position) {
    ParticleSystem* burst = ParticleSystem::create(plist);
    burst->setPosition(position);
    parent->addChild(burst);
    return burst;
}

}  // namespace patterns
