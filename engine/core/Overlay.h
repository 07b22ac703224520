#pragma once
// A modal layer over the running scene, such as a host's dialog. While one is up, the director
// draws its nodes after the scene's and hands it every touch that begins and every key; the
// scene hears none of them (a touch the scene already held when the overlay came up still ends
// in the scene). The scene itself keeps running underneath.
#include "base/Math.h"
#include "platform/Touch.h"
#include "scene/EventDispatcher.h"

namespace engine {

class Node;

class Overlay {
public:
    virtual ~Overlay() = default;
    // The nodes drawn over the scene, in design units.
    virtual Node& root() = 0;
    // A touch phase at a point in design units (origin bottom-left); only touches that began
    // while the overlay was up.
    virtual void touch(EventDispatcher::TouchPhase phase, Vec2 designPoint) = 0;
    // A key released while the overlay is up.
    virtual void keyReleased(KeyCode code) = 0;
};

}  // namespace engine
