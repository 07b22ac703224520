/*
 * Answers what is on show and where, reading the running scene and its node tree afresh on each
 * call. The search shares one countdown across its whole recursion.
 */
#include "ScreenNodes.h"

#include "core/Director.h"
#include "scene/Button.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

using namespace engine;

Scene* shownScene() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) return transition->getInScene();
    return scene;
}

Rect screenBox(const Node& node) { return node.getNodeToWorldTransform().apply(node.getLocalBounds()); }

std::string shownFile(const Node& node) {
    if (const auto* button = dynamic_cast<const ui::Button*>(&node)) return button->getNormalFile();
    return node.assetFile();
}

namespace {

// Walks the drawn nodes in drawing order, counting down `k` at each match.
const Node* findInDrawOrder(const Node& node, const std::string& file, long& k) {
    if (!node.isVisible()) return nullptr;
    const auto& kids = node.getChildren();
    size_t i = 0;
    // Stops at the first child with z of 0 or more, so it relies on children being sorted by z.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
        if (const Node* found = findInDrawOrder(*kids[i], file, k)) return found;
    // `k` drops only on a match; with k = 2 the first match leaves 1 and the second returns.
    if (shownFile(node) == file && --k == 0) return &node;
    for (; i < kids.size(); ++i)
        if (const Node* found = findInDrawOrder(*kids[i], file, k)) return found;
    return nullptr;
}

}  // namespace

const Node* findDrawnNodeShowing(const Node& root, const std::string& file, long k) {
    // An empty name would match every node that shows no file.
    if (k < 1 || file.empty()) return nullptr;
    return findInDrawOrder(root, file, k);
}
