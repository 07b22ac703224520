/*
 * Keeps each registered listener in two tables, a flat list that holds the reference and a map by
 * node, and turns an input event into an ordered series of handler calls. Dispatch works out the
 * order afresh from the scene tree and holds the targets by reference while it calls them, since a
 * handler may add or remove listeners on the way. A touch is tied to a listener by the id stored
 * when its began handler claims it; later phases look that id up, so nothing is heard of a touch
 * whose began was not claimed.
 */
#include "scene/EventDispatcher.h"

#include <algorithm>

#include "scene/Node.h"
#include "scene/Scene.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return autoreleased(new EventListenerTouchOneByOne());
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleased(new EventListenerKeyboard());
}

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

// Takes the one reference that removeEventListener gives back. A listener that is already
// registered is ignored, so it is never bound to two nodes. On a node that is not running it
// starts paused and hears nothing until resumeEventListenersForTarget.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->paused_ = !node->isRunning();
    listeners_.push_back(listener);
    byNode_[node].push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    auto n = byNode_.find(listener->node_);
    if (n != byNode_.end()) {
        auto& v = n->second;
        v.erase(std::remove(v.begin(), v.end(), listener), v.end());
        // An empty entry goes too, so the map does not keep the address of a node that may soon be
        // destroyed.
        if (v.empty()) byNode_.erase(n);
    }
    listener->registered_ = false;
    listener->node_ = nullptr;
    // Last, because this may drop the final reference and destroy the listener.
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    auto n = byNode_.find(node);
    if (n == byNode_.end()) return;
    // A copy, because removeEventListener erases from the very vector that would be walked, and
    // erases the map entry with the last listener.
    const std::vector<EventListener*> doomed = n->second;
    for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    while (!listeners_.empty()) removeEventListener(listeners_.back());
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    auto n = byNode_.find(node);
    if (n != byNode_.end())
        for (EventListener* l : n->second) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    auto n = byNode_.find(node);
    if (n != byNode_.end())
        for (EventListener* l : n->second) l->paused_ = false;
}

void EventDispatcher::setTouchEnabled(bool on) {
    if (!on && touchEnabled_) cancelClaims();
    touchEnabled_ = on;
}

void EventDispatcher::cancelClaims() {
    // A touch claimed before input was switched off will never see its end: forget it, so a
    // later touch with the same id starts clean.
    for (EventListener* l : listeners_)
        if (l->kind_ == EventListener::Kind::TouchOneByOne)
            static_cast<EventListenerTouchOneByOne*>(l)->claimed_.clear();
}

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Kind kind, Scene* scene) const {
    std::vector<EventListener*> out;
    if (!scene) return out;
    // Walk the scene in drawing order; the later a node is drawn, the earlier it hears.
    std::vector<const Node*> drawOrder;
    const std::function<void(const Node*)> walk = [&](const Node* node) {
        const auto& kids = node->getChildren();
        size_t i = 0;
        // Children with a negative z come before their parent, the rest after it, which needs the
        // children sorted by z. Children at z -1 and 0 are thus drawn as -1, parent, 0, and hear
        // an event as 0, parent, -1.
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(kids[i]);
        drawOrder.push_back(node);
        for (; i < kids.size(); ++i) walk(kids[i]);
    };
    walk(scene);
    for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
        auto n = byNode_.find(*it);
        if (n == byNode_.end()) continue;
        // Listeners on the same node keep their registration order; only the nodes are reversed.
        for (EventListener* l : n->second)
            if (l->kind_ == kind && l->enabled_ && !l->paused_ && (*it)->isRunning()) out.push_back(l);
    }
    return out;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch* touch, Scene* scene) {
    if (!touchEnabled_ || !touch) return;
    // The references keep a listener alive even if a handler removes it during the loop. Listeners
    // added by a handler wait for the next event.
    std::vector<RefPtr<EventListener>> targets;
    for (EventListener* l : ordered(EventListener::Kind::TouchOneByOne, scene)) targets.emplace_back(l);
    Event event(Event::Type::Touch);
    const int id = touch->getID();
    for (auto& ref : targets) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(ref.get());
        if (!l->registered_) continue;  // removed by an earlier handler of this event
        auto& claimed = l->claimed_;
        const auto mine = std::find(claimed.begin(), claimed.end(), id);
        if (phase == TouchPhase::Began) {
            if (mine != claimed.end()) claimed.erase(mine);  // a stale claim from a lost touch
            if (l->onTouchBegan && observer_) observer_(*l, scene);
            if (l->onTouchBegan && l->onTouchBegan(touch, &event)) {
                // The handler may have removed its own listener, which then must not keep a claim.
                // Its swallowing still counts below.
                if (l->registered_) l->claimed_.push_back(id);
                if (l->swallow_) break;
            }
        } else if (mine != claimed.end()) {
            // Erased before the handler runs, while the iterator is still valid: the handler may
            // change the claims, for instance by switching touch input off.
            if (phase != TouchPhase::Moved) claimed.erase(mine);
            if (observer_) observer_(*l, scene);
            if (phase == TouchPhase::Moved && l->onTouchMoved) l->onTouchMoved(touch, &event);
            if (phase == TouchPhase::Ended && l->onTouchEnded) l->onTouchEnded(touch, &event);
            if (phase == TouchPhase::Cancelled && l->onTouchCancelled) l->onTouchCancelled(touch, &event);
            if (l->swallow_) break;
        }
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchKey(KeyCode code, bool released, Scene* scene) {
    std::vector<RefPtr<EventListener>> targets;
    for (EventListener* l : ordered(EventListener::Kind::Keyboard, scene)) targets.emplace_back(l);
    Event event(Event::Type::Keyboard);
    for (auto& ref : targets) {
        auto* l = static_cast<EventListenerKeyboard*>(ref.get());
        // The targets were chosen before the first handler ran, so one that an earlier handler
        // disabled or removed is passed over here; a removed listener has no node.
        if (!l->isEnabled() || !ref->getNode()) continue;
        if (observer_ && (released ? bool(l->onKeyReleased) : bool(l->onKeyPressed))) observer_(*l, scene);
        if (released && l->onKeyReleased) l->onKeyReleased(code, &event);
        if (!released && l->onKeyPressed) l->onKeyPressed(code, &event);
        if (event.isStopped()) break;
    }
}

}  // namespace engine
