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

void pressPulse(Node* node) { node->runAction(seq(scaleTo(kPressHalf, kPressDepth), scaleTo(kPressHalf, 1))); }

ParticleSystem* burstAt(Node* parent, const char* plist, Vec2 position) {
    ParticleSystem* burst = ParticleSystem::create(plist);
    burst->setPosition(position);
    parent->addChild(burst);
    return burst;
}

}  // namespace patterns
