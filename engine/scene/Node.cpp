/*
 * Keeps a tree of retained nodes and passes their actions, schedules and listeners to the managers
 * of the Stage, with the node itself as the target. Transform setters and changes to the child
 * list only mark cached data stale; the matrix and the sort are redone at the next read. Entering
 * and leaving run from a parent down to its children and resume or pause what the managers hold
 * for each node. Drawing goes down the same sorted list, multiplying transforms on the way.
 */
#include "scene/Node.h"

#include <algorithm>

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/Scheduler.h"
#include "scene/EventDispatcher.h"
#include "scene/Stage.h"

namespace engine {

namespace {
// One counter serves all nodes, so no two arrival numbers are equal and a later one is larger.
// That makes the child order total even among equal z values.
uint64_t nextArrival() {
    static uint64_t counter = 0;
    return ++counter;
}
ActionManager& actions() { return Stage::get().actionManager(); }
Scheduler& scheduler() { return Stage::get().scheduler(); }
EventDispatcher& listeners() { return Stage::get().eventDispatcher(); }
// Shares the node's key space with named callbacks, so unschedule() with this text would also stop
// the per-frame update.
const std::string kUpdateKey = "__update";
}  // namespace

Node* Node::create() { return autoreleased(new Node()); }

Node::Node() = default;

Node::~Node() {
    // Children are released; the node's own actions, schedules and listeners go with it.
    for (Node* child : children_) {
        // A child held elsewhere outlives this node and must not keep a pointer to it.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    actions().removeAllActionsFromTarget(this);
    scheduler().unscheduleAllForTarget(this);
    listeners().removeEventListenersForTarget(this);
}

// ---- transform

void Node::setPosition(Vec2 p) {
    if (p == position_) return;
    position_ = p;
    transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 a) {
    if (a == anchor_) return;
    anchor_ = a;
    transformDirty_ = true;
    onTransformChanged();
}

void Node::setContentSize(Size s) {
    if (s == size_) return;
    size_ = s;
    transformDirty_ = true;
    onTransformChanged();
}

void Node::setScaleX(float s) { scaleX_ = s; transformDirty_ = true; }
void Node::setScaleY(float s) { scaleY_ = s; transformDirty_ = true; }
void Node::setRotationSkewX(float d) { rotationX_ = d; transformDirty_ = true; }
void Node::setRotationSkewY(float d) { rotationY_ = d; transformDirty_ = true; }
void Node::setSkewX(float d) { skewX_ = d; transformDirty_ = true; }
void Node::setSkewY(float d) { skewY_ = d; transformDirty_ = true; }

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorForPosition_ = ignore;
    transformDirty_ = true;
}

// Recomputes only after a setter marked the cache stale. The flag is private, so a subclass that
// writes position_, size_ or the other protected fields directly cannot mark it and must use the
// setters.
AffineTransform Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    const Vec2 anchorPts = getAnchorPointInPoints();
    // Rotation is clockwise in degrees. The x axis follows the y rotation skew and the y axis
    // the x one, so equal skews give a plain rotation.
    const float rx = -degreesToRadians(rotationX_);
    const float ry = -degreesToRadians(rotationY_);
    // At 90 degrees both angles become -90, so the x axis maps to (0, -1) and the y axis to (1,
    // 0): clockwise when y points up.
    const float ax = std::cos(ry) * scaleX_, bx = std::sin(ry) * scaleX_;
    const float cy = -std::sin(rx) * scaleY_, dy = std::cos(rx) * scaleY_;
    AffineTransform rs{ax, bx, cy, dy, 0, 0};
    if (skewX_ != 0 || skewY_ != 0) {
        const AffineTransform skew{1, std::tan(degreesToRadians(skewY_)),
                                   std::tan(degreesToRadians(skewX_)), 1, 0, 0};
        // Multiplied on the right, so the skew acts on node coordinates before scale and rotation.
        rs = rs * skew;
    }
    // p_parent = position + RS * (p - anchor); with the anchor ignored for position, the node's
    // origin (not its anchor) sits at the position, while scaling still pivots on the anchor.
    const Vec2 origin = ignoreAnchorForPosition_ ? position_ + anchorPts : position_;
    // Position (100, 50), size 40x20, anchor (0.5, 0.5), scale 2: the anchor is (20, 10) in
    // points, the shift (40, 20), the translation (60, 30), and the anchor lands on (100, 50)
    // again.
    const Vec2 shift = rs.apply(anchorPts);
    rs.tx = origin.x - shift.x;
    rs.ty = origin.y - shift.y;
    transform_ = rs;
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    const Rect r = getNodeToParentTransform().apply(getLocalBounds());
    // At scale 0 the box has no size whatever rounding the transform left.
    if (scaleX_ == 0 || scaleY_ == 0) return Rect(r.origin, Size(0, 0));
    return r;
}

uint8_t Node::getDisplayedOpacity() const {
    if (!cascadeOpacity_ || !parent_) return opacity_;
    // Whole-number division rounds down: 128 under a parent displayed at 128 gives 64. The
    // recursion ends at the first node with cascading off, whose own opacity is taken as it is.
    return uint8_t(unsigned(opacity_) * parent_->getDisplayedOpacity() / 255u);
}

// ---- identity and hierarchy

void Node::indexTag(Node* child) {
    if (child->tag_ != kInvalidTag) childrenByTag_[child->tag_].push_back(child);
}

// Looks the child up by its current tag, so it must run before tag_ changes.
void Node::unindexTag(Node* child) {
    auto it = childrenByTag_.find(child->tag_);
    if (it == childrenByTag_.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), child), v.end());
    if (v.empty()) childrenByTag_.erase(it);
}

void Node::setTag(int tag) {
    if (tag == tag_) return;
    if (parent_) parent_->unindexTag(this);
    tag_ = tag;
    if (parent_) parent_->indexTag(this);
}

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : kInvalidTag); }

// A refused child is dropped without a report. When this node is not running yet, the child enters
// later, from this node's onEnter.
void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this || child->parent_) return;  // a node has one parent
    insertChild(child, z, tag);
    if (running_) child->onEnter();
}

void Node::insertChild(Node* child, int z, int tag) {
    child->retain();
    child->parent_ = this;
    child->localZ_ = z;
    child->arrival_ = nextArrival();
    // Written directly because setTag would already index the child through parent_, and indexTag
    // below would then list it twice.
    child->tag_ = tag;
    children_.push_back(child);
    childrenDirty_ = true;
    indexTag(child);
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    localZ_ = z;
    // A fresh number puts the node after siblings already at that z: moved from 0 to 1, it draws
    // after a sibling that was at 1 before.
    arrival_ = nextArrival();
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// Returns the live list, so adding or removing children invalidates iterators into it; onEnter and
// onExit walk a copy for that reason.
const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    auto it = childrenByTag_.find(tag);
    return it == childrenByTag_.end() || it->second.empty() ? nullptr : it->second.front();
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->name_ == name) return c;
    return nullptr;
}

// The child must be in children_. It exits and is cleaned up while still attached, and the release
// comes last because it may destroy the child. Without cleanup its actions and schedules stay,
// paused, for a later onEnter.
void Node::detachChild(Node* child, bool doCleanup) {
    if (running_) child->onExit();
    if (doCleanup) child->cleanup();
    unindexTag(child);
    children_.erase(std::find(children_.begin(), children_.end(), child));
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, doCleanup);
}

void Node::removeChildByTag(int tag, bool doCleanup) { removeChild(getChildByTag(tag), doCleanup); }

void Node::removeAllChildren(bool doCleanup) {
    while (!children_.empty()) detachChild(children_.back(), doCleanup);
}

// If the parent held the last reference, this node is destroyed before the call returns.
void Node::removeFromParent(bool doCleanup) {
    if (parent_) parent_->removeChild(this, doCleanup);
}

// ---- running state

void Node::onEnter() {
    running_ = true;
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
    listeners().resumeEventListenersForTarget(this);
    // Children may be added or removed by a child's onEnter: walk a retained copy.
    std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
    // running_ is already true here, so a child added by a callback has entered through addChild;
    // the check keeps it from entering twice, and skips children removed meanwhile.
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    running_ = false;
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
    listeners().pauseEventListenersForTarget(this);
    std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

// Leaves event listeners in place; those go in the destructor.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* c : children_) c->cleanup();
}

// ---- actions

Action* Node::runAction(Action* action) {
    // The last argument is true while the node is not running, in step with the pause in onExit
    // and the resume in onEnter.
    if (action) actions().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
// Passes no target, so unlike the tag versions it is not limited to this node's actions.
void Node::stopAction(Action* action) { actions().removeAction(action); }
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { actions().removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actions().getNumberOfRunningActionsInTarget(this); }

// ---- schedules

void Node::schedule(ScheduleCallback fn, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    scheduler().schedule(std::move(fn), this, key, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(ScheduleCallback fn, const std::string& key, float delay) {
    schedule(std::move(fn), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, this); }

void Node::scheduleUpdate() {
    // The callback holds a bare pointer and does not retain the node; the destructor's
    // unscheduling keeps it from being called afterwards.
    schedule([this](float dt) { update(dt); }, kUpdateKey, 0, kRepeatForever, 0);
}

void Node::unscheduleUpdate() { unschedule(kUpdateKey); }

// ---- drawing

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    const auto& kids = getChildren();
    size_t i = 0;
    // Both loops share i: with children at z -1, 0 and 2, the first is visited here, then the node
    // draws, then the other two follow.
    for (; i < kids.size() && kids[i]->localZ_ < 0; ++i) kids[i]->visit(renderer, toWorld);
    draw(renderer, toWorld);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, toWorld);
}

}  // namespace engine
