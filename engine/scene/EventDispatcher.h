#pragma once
// Delivers touches and key releases to listeners bound to nodes. Listeners are ordered by the
// scene graph: the node drawn last (the topmost) is offered an event first. A one-by-one touch
// listener claims a touch by returning true from its began handler; moved, ended and cancelled
// then reach only the listeners that claimed that touch, and a swallowing listener's claim hides
// the touch from the listeners below it.
//
//   auto* touches = EventListenerTouchOneByOne::create();
//   touches->setSwallowTouches(true);  // a touch it claims reaches no listener below it
//   touches->onTouchBegan = [button](Touch* t, Event*) {  // true claims the touch
//       return button->getLocalBounds().containsPoint(button->convertToNodeSpace(t->getLocation()));
//   };
//   touches->onTouchEnded = [](Touch* t, Event*) { pressed(t->getLocation()); };  // claimed only
//   Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(touches, button);
//
//   auto* keys = EventListenerKeyboard::create();
//   keys->onKeyReleased = [](KeyCode code, Event*) { if (code == KeyCode::Back) goBack(); };
//   Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
#include <functional>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "platform/Touch.h"

namespace engine {

class Node;
class Scene;

class EventListener : public Ref {
public:
    enum class Kind { TouchOneByOne, Keyboard };
    Kind getKind() const { return kind_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }

protected:
    explicit EventListener(Kind k) : kind_(k) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;  // not retained: the node removes its listeners when it dies
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;  // ids of the touches this listener's began handler claimed
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

    EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
};

class EventDispatcher {
public:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };

    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);
    size_t listenerCount() const { return listeners_.size(); }

    // Touch input as a whole; while off, touches are dropped (a claimed touch is cancelled).
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }

    void dispatchTouch(TouchPhase phase, Touch* touch, Scene* scene);
    void dispatchKey(KeyCode code, bool released, Scene* scene);

    // Told of every handler call just before it is made, with the scene the event was
    // dispatched to (a soak test checks that only the running scene's listeners hear input).
    using HandlerObserver = std::function<void(const EventListener& listener, const Scene* scene)>;
    void setHandlerObserver(HandlerObserver observer) { observer_ = std::move(observer); }

private:
    // Listeners of `kind` whose nodes are running, topmost first.
    std::vector<EventListener*> ordered(EventListener::Kind kind, Scene* scene) const;
    void cancelClaims();

    std::vector<EventListener*> listeners_;  // retained, in registration order
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;
    bool touchEnabled_ = true;
    HandlerObserver observer_;
};

}  // namespace engine
