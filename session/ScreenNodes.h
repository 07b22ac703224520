#pragma once
// The running scene as the script sees it: the scene on show, where a node is on screen, and
// nodes found by the file they show.
#include <string>

#include "base/Math.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

// The scene on show: the running scene, or during a transition the scene it leads to.
engine::Scene* shownScene();

// The node's box on screen, in design units (the script's coordinates): its local bounds
// through its full transform.
engine::Rect screenBox(const engine::Node& node);

// The file a node is known by: a sprite's picture, a skeleton's file, a button's normal
// picture (whatever it shows at the moment), any other node's asset; "" for none.
std::string shownFile(const engine::Node& node);

// The k-th (from 1) node under `root`, `root` included, that shows `file` and is drawn: it and
// every node above it are visible. Nodes count in the order they are drawn (children with a
// negative z before their parent, then the parent, then the other children). Null when there
// are fewer than k.
const engine::Node* findDrawnNodeShowing(const engine::Node& root, const std::string& file, long k);
