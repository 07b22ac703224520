#include "action/ActionManager.h"

#include <algorithm>

#include "action/Action.h"
#include "base/FrameClock.h"

namespace engine {

ActionManager::~ActionManager() {
    for (Element* e : elements_) {
        releaseActions(*e);
        delete e;
    }
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        e = new Element;
        e->target = target;
        e->paused = paused;
        elements_.push_back(e);
        byTarget_[target] = e;
    }
    action->retain();
    e->actions.push_back({action, FrameClock::now()});
    action->startWithTarget(target);
}

void ActionManager::releaseActions(Element& e) {
    for (Slot& s : e.actions) {
        if (s.action) s.action->release();
        s.action = nullptr;
    }
    dirty_ = true;
}

void ActionManager::removeAllActions() {
    for (Element* e : elements_) releaseActions(*e);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    releaseActions(*it->second);
    // Forgotten at once, so a node made later at the same address gets an element of its own
    // (with its own paused state); the list is compacted at the end of the next update.
    it->second->dead = true;
    byTarget_.erase(it);
}

void ActionManager::removeMatching(Node* target, const std::function<bool(Action*)>& match,
                                   bool onlyFirst) {
    Element* e = find(target);
    if (!e) return;
    for (Slot& s : e->actions) {
        if (s.action && match(s.action)) {
            Action* gone = s.action;
            s.action = nullptr;
            gone->release();
            dirty_ = true;
            if (onlyFirst) break;
        }
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    removeMatching(action->getTarget(), [action](Action* a) { return a == action; }, true);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    removeMatching(target, [tag](Action* a) { return a->getTag() == tag; }, true);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    removeMatching(target, [tag](Action* a) { return a->getTag() == tag; }, false);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const Element* e = find(target))
        for (const Slot& s : e->actions)
            if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* e = find(target);
    if (!e) return 0;
    return size_t(std::count_if(e->actions.begin(), e->actions.end(),
                                [](const Slot& s) { return s.action != nullptr; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Element* e : elements_)
        for (const Slot& s : e->actions) n += s.action != nullptr;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    const uint64_t frame = FrameClock::now();
    stepping_ = true;
    // Elements and actions added during the loop are picked up in the same frame (with no time
    // step yet); entries removed during it are nulled and compacted afterwards.
    for (size_t i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        if (e->paused || e->dead) continue;
        for (size_t j = 0; j < e->actions.size(); ++j) {
            Action* a = e->actions[j].action;
            if (!a) continue;
            a->retain();  // a step may remove its own action (a call-back that stops it)
            a->step(e->actions[j].frame == frame ? 0.0f : dt);
            if (e->actions[j].action == a && a->isDone()) {
                e->actions[j].action = nullptr;
                dirty_ = true;
                a->stop();
                a->release();
            }
            a->release();
            if (e->paused || e->dead) break;  // a call-back paused or removed this target
        }
    }
    stepping_ = false;
    compact();
}

void ActionManager::compact() {
    if (!dirty_) return;
    dirty_ = false;
    size_t kept = 0;
    for (Element* e : elements_) {
        auto& v = e->actions;
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
        if (v.empty() || e->dead) {
            if (!e->dead) byTarget_.erase(e->target);  // a dead one's key may be a new node's now
            delete e;
        } else {
            elements_[kept++] = e;
        }
    }
    elements_.resize(kept);
}

}  // namespace engine
