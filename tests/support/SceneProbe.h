#pragma once
// Finding nodes of the running scene and where they are on screen, for scene tests that tap
// what is drawn.
#include <string>
#include <vector>

#include "ScreenNodes.h"
#include "core/Director.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

namespace probe {

// The running scene's layer (the scene class instance); during a transition, the incoming one's.
inline engine::Node* layer() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (auto* t = dynamic_cast<engine::TransitionScene*>(scene)) scene = t->getInScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

inline std::string runningSceneName() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (auto* t = dynamic_cast<engine::TransitionScene*>(scene)) return t->getInScene()->getName();
    return scene ? scene->getName() : "";
}

// The node's box on screen, in design units (what the script's tap coordinates mean), as the
// dump and the script's node commands see it.
inline engine::Rect screenBox(const engine::Node* node) { return ::screenBox(*node); }

inline engine::Vec2 screenCentre(const engine::Node* node) {
    const engine::Rect r = screenBox(node);
    return {r.getMidX(), r.getMidY()};
}

// Direct children of `parent` showing `file`, in drawing order.
inline std::vector<engine::Node*> childrenShowing(const engine::Node* parent, const std::string& file) {
    std::vector<engine::Node*> out;
    for (engine::Node* c : parent->getChildren())
        if (c->assetFile() == file) out.push_back(c);
    return out;
}

}  // namespace probe
