#pragma once
// Runs every node's actions. Each target's actions are kept in the order they were added and the
// targets in the order they first got an action, so a frame's work is deterministic.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every running action by dt; a finished action is stopped and removed.
    void update(float dt);

private:
    struct Slot {
        Action* action;   // retained; null where removed during a step
        uint64_t frame;   // the frame it was added in: it gets no time step in that frame
        bool operator==(std::nullptr_t) const { return action == nullptr; }
    };
    struct Element {
        Node* target = nullptr;
        std::vector<Slot> actions;
        bool paused = false;
        bool dead = false;             // awaiting removal from the element list
    };
    Element* find(const Node* target) const;
    void removeMatching(Node* target, const std::function<bool(Action*)>& match, bool onlyFirst);
    void releaseActions(Element& e);
    void compact();

    std::vector<Element*> elements_;
    std::unordered_map<const Node*, Element*> byTarget_;
    bool stepping_ = false;
    bool dirty_ = false;  // slots nulled or elements dead since the last compaction
};

}  // namespace engine
