#pragma once
// The scene-graph node: a transform (position of the anchor in the parent, anchor, content size,
// scale, rotation, skew), draw state (visibility, opacity, colour), identity (tag, name), a
// z-ordered list of children, and the node's running actions and schedules.
//
//   Node* group = Node::create();
//   group->setPosition(512, 384);                       // where its anchor sits in the parent
//   group->addChild(Sprite::create("duck.png"), 2, kDuckTag);  // z 2; found again by its tag
//   parent->addChild(group);
//   group->getChildByTag(kDuckTag)->setRotation(15);    // degrees, clockwise
//   group->runAction(act::moveBy(1, {0, 40}));                 // these two advance only while
//   group->scheduleOnce([](float) { wave(); }, "wave", 0.5f);  // the node's scene is running
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Color.h"
#include "base/Math.h"
#include "base/Ref.h"

namespace engine {

class Action;
class Renderer;
class JsonWriter;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    ~Node() override;

    // What the dump calls this node: the engine type, or a scene class for a scene's layer.
    virtual const char* typeName() const { return "Node"; }
    // The asset this node shows, if any.
    virtual std::string assetFile() const { return {}; }
    // Extra fields a node type adds to the dump.
    virtual void writeDumpFields(JsonWriter&) const {}

    // ---- transform
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    void setAnchorPoint(Vec2 a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }

    virtual void setContentSize(Size s);
    const Size& getContentSize() const { return size_; }

    void setScale(float s) { setScaleX(s); setScaleY(s); }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    void setScaleX(float s);
    void setScaleY(float s);
    // The uniform scale; meaningful when both axes agree (the x scale is returned otherwise).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise. The rotation sets both rotation skews; they differ only when set apart.
    void setRotation(float degrees) { setRotationSkewX(degrees); setRotationSkewY(degrees); }
    float getRotation() const { return rotationX_; }
    void setRotationSkewX(float degrees);
    void setRotationSkewY(float degrees);
    float getRotationSkewX() const { return rotationX_; }
    float getRotationSkewY() const { return rotationY_; }

    void setSkewX(float degrees);
    void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    // A layer or scene keeps its origin at its position and still scales about its anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

    // The content rectangle through the node-to-parent transform. Ignores visibility; a node
    // at scale 0 has a box of no size.
    Rect getBoundingBox() const;
    // What the node covers in its own space: its content rectangle, or for nodes whose shape
    // is not a rectangle of their own (a skeleton), the box around what they show.
    virtual Rect getLocalBounds() const { return Rect(0, 0, size_.width, size_.height); }

    Vec2 convertToNodeSpace(Vec2 worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
    Vec2 convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

    // ---- draw state
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    // The opacity a node is drawn with: its own, times its parents' when cascading is on.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    const Color3B& getColor() const { return color_; }

    // ---- identity
    void setTag(int tag);
    int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }

    // ---- hierarchy
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getParent() const { return parent_; }
    // Children in drawing order (local z, then arrival).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    // The first child added with this tag that is still a child; no scan of the children.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    uint64_t getOrderOfArrival() const { return arrival_; }

    // ---- running state
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops every action and schedule of this node and its children.
    virtual void cleanup();

    // ---- actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- schedules (keyed by name per node)
    using ScheduleCallback = std::function<void(float)>;
    // Runs `fn` every `interval` seconds (0: every frame), `repeat` more times after the first
    // (kRepeatForever: until unscheduled), starting after `delay`.
    void schedule(ScheduleCallback fn, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(ScheduleCallback fn, const std::string& key, float delay);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float) {}
    static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

    // ---- drawing
    // Draws this node and its children: children with negative z first, then the node, then the
    // rest. Invisible nodes and their children are skipped.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    virtual void draw(Renderer&, const AffineTransform& /*nodeToWorld*/) {}

protected:
    Node();
    void sortChildrenIfNeeded() const;
    // Called after the content size or anchor changed, for nodes with derived geometry.
    virtual void onTransformChanged() {}

    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotationX_ = 0, rotationY_ = 0;
    float skewX_ = 0, skewY_ = 0;
    bool ignoreAnchorForPosition_ = false;
    bool visible_ = true;
    bool cascadeOpacity_ = false;
    uint8_t opacity_ = 255;
    Color3B color_;

private:
    void insertChild(Node* child, int z, int tag);
    void detachChild(Node* child, bool cleanup);
    void indexTag(Node* child);
    void unindexTag(Node* child);

    int tag_ = kInvalidTag;
    std::string name_;
    int localZ_ = 0;
    uint64_t arrival_ = 0;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;  // each retained
    mutable bool childrenDirty_ = false;
    std::unordered_map<int, std::vector<Node*>> childrenByTag_;  // in order of adding
    bool running_ = false;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
};

}  // namespace engine
