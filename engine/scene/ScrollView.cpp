/*
 * Shows part of a larger inner container and moves that container as a finger drags. Touches come
 * in through the view's own listener or through interceptTouch, and both feed beginDrag, dragTo
 * and endDrag, which share the state in drag_. A drag that ends out of range starts a scheduled
 * glide back; a new drag, a new layout or a position set from outside stops it first. The
 * container's position runs from minPosition() up to 0 on both axes. Drawing clips to the view and
 * lends the container the same rectangle for culling.
 */
#include "scene/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "render/Renderer.h"
#include "scene/Stage.h"

namespace engine::ui {

namespace {

// schedule and unschedule must use the same key, or stopGlide would not remove the step that
// startGlideBack added.
const std::string kGlideKey = "scrollview.glide";

// The smallest box around both. An empty box still counts through its position: (0, 0, 10, 10)
// with an empty one at (20, 5) gives (0, 0, 20, 10).
Rect unite(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// The world box of a node and its visible descendants.
Rect subtreeBounds(const Node& node, const AffineTransform& parentToWorld) {
    const AffineTransform toWorld = parentToWorld * node.getNodeToParentTransform();
    const Size size = node.getContentSize();
    // Descendants are added to this box because they may reach beyond their parent; testing the
    // parent's box alone would cull a small or empty node whose children are in view.
    Rect box = toWorld.apply(Rect(0, 0, size.width, size.height));
    for (const Node* child : node.getChildren())
        if (child->isVisible()) box = unite(box, subtreeBounds(*child, toWorld));
    return box;
}

// Pulled beyond [lo, hi], a position moves half as far as the finger, and at most half the
// view's extent past the end.
float resist(float value, float lo, float hi, float extent) {
    // With hi 0 and an extent of 400, a value of 100 gives 50, while 600 gives 200, since half the
    // overshoot, 300, is above the cap.
    if (value > hi) return hi + std::min((value - hi) * 0.5f, extent * 0.5f);
    if (value < lo) return lo - std::min((lo - value) * 0.5f, extent * 0.5f);
    return value;
}

}  // namespace

// The inner container. While its scroll view clips, it skips the children that lie wholly
// outside the view.
class ScrollView::Container : public Node {
public:
    static Container* create() { return autoreleased(new Container()); }
    const char* typeName() const override { return "InnerContainer"; }
    // The rectangle is in world coordinates, like the bounds it is compared with; std::nullopt
    // turns culling off.
    void cullTo(std::optional<Rect> view) { cull_ = view; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override {
        if (!cull_) {
            Node::visit(renderer, parentToWorld);
            return;
        }
        // This path does not go through Node::visit for the container, so it checks visibility and
        // builds the transform itself.
        if (!isVisible()) return;
        const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
        // The container draws nothing itself, so its children in order are its whole picture.
        for (Node* child : Node::getChildren())
            if (child->isVisible() && subtreeBounds(*child, toWorld).intersectsRect(*cull_))
                child->visit(renderer, toWorld);
    }

private:
    Container() = default;
    std::optional<Rect> cull_;
};

ScrollView* ScrollView::create() { return autoreleased(new ScrollView()); }

ScrollView::ScrollView() : container_(Container::create()), listener_(EventListenerTouchOneByOne::create()) {
    setAnchorPoint(Vec2(0, 0));
    container_->setAnchorPoint(Vec2(0, 0));
    // The call is qualified because ScrollView's own addChild forwards to the container, which
    // would make the container its own child.
    Node::addChild(container_.get());
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch, Event*) {
        if (drag_.touch.get() == touch) return false;  // already followed through a button inside
        const Vec2 at = touch->getLocation();
        if (!hitsContentBox(*this, at) || !isReachableAt(*this, at)) return false;
        // The answer of beginDrag is the listener's answer, so a view with touch off or with no
        // scroll direction turns the touch down.
        return beginDrag(touch);
    };
    listener_->onTouchMoved = [this](Touch* touch, Event*) { dragTo(touch); };
    listener_->onTouchEnded = [this](Touch* touch, Event*) { endDrag(touch); };
    listener_->onTouchCancelled = [this](Touch* touch, Event*) { endDrag(touch); };
    Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(listener_.get(), this);
    layoutContainer();
}

ScrollView::~ScrollView() = default;

// ---- sizes and position

void ScrollView::setContentSize(Size size) {
    Node::setContentSize(size);
    layoutContainer();
}

void ScrollView::setInnerContainerSize(Size size) {
    // The size is kept as requested, not as enlarged to the view, so it can take effect later: a
    // request of 300 in a view of 400 gives 400, and 300 once the view shrinks to 200.
    requestedInner_ = size;
    layoutContainer();
}

Size ScrollView::getInnerContainerSize() const { return container_->getContentSize(); }

Node* ScrollView::getInnerContainer() const { return container_.get(); }

void ScrollView::layoutContainer() {
    const Size view = getContentSize();
    const Size inner(std::max(requestedInner_.width, view.width), std::max(requestedInner_.height, view.height));
    container_->setContentSize(inner);
    // A glide left running would carry the container on towards a target worked out for the old
    // sizes.
    stopGlide();
    // Shows the top left of the content: a view of 400 over an inner height of 1000 puts the
    // container at y = -600, so the top edges meet. Each layout therefore also drops the current
    // scroll position.
    container_->setPosition(0, view.height - inner.height);
}

Vec2 ScrollView::minPosition() const {
    const Size view = getContentSize(), inner = container_->getContentSize();
    // The lower end of the range: -600 for a view of 400 and an inner size of 1000. The cap at 0
    // keeps it from passing the upper end, which std::clamp in clampToRange requires.
    return {std::min(0.0f, view.width - inner.width), std::min(0.0f, view.height - inner.height)};
}

Vec2 ScrollView::clampToRange(Vec2 p) const {
    const Vec2 lo = minPosition();
    return {std::clamp(p.x, lo.x, 0.0f), std::clamp(p.y, lo.y, 0.0f)};
}

void ScrollView::setInnerContainerPosition(Vec2 position) {
    // Otherwise the next glide step would overwrite the position set here.
    stopGlide();
    container_->setPosition(clampToRange(position));
}

Vec2 ScrollView::getInnerContainerPosition() const { return container_->getPosition(); }

// ---- children

void ScrollView::addChild(Node* child) { container_->addChild(child); }
// Children go to the container and are looked up there too, so callers see the content and not the
// container that lies between.
void ScrollView::addChild(Node* child, int z) { container_->addChild(child, z); }
void ScrollView::addChild(Node* child, int z, int tag) { container_->addChild(child, z, tag); }
void ScrollView::removeChild(Node* child, bool cleanup) { container_->removeChild(child, cleanup); }
void ScrollView::removeChildByTag(int tag, bool cleanup) { container_->removeChildByTag(tag, cleanup); }
void ScrollView::removeAllChildren(bool cleanup) { container_->removeAllChildren(cleanup); }
const std::vector<Node*>& ScrollView::getChildren() const { return container_->getChildren(); }
size_t ScrollView::getChildrenCount() const { return container_->getChildrenCount(); }
Node* ScrollView::getChildByTag(int tag) const { return container_->getChildByTag(tag); }
Node* ScrollView::getChildByName(const std::string& name) const { return container_->getChildByName(name); }

// ---- touches

void ScrollView::setTouchEnabled(bool on) {
    if (on == touchEnabled_) return;
    touchEnabled_ = on;
    // Ending the drag here lets content pulled past its edge glide back instead of staying there.
    if (!on && drag_.touch) endDrag(drag_.touch.get());
}

void ScrollView::setSwallowTouches(bool swallow) { listener_->setSwallowTouches(swallow); }

bool ScrollView::isSwallowTouches() const { return listener_->isSwallowTouches(); }

// Without clipping, content outside the box is drawn as well, so all points count as inside.
bool ScrollView::isInsideView(Vec2 worldPoint) const { return !clipping_ || hitsContentBox(*this, worldPoint); }

// True comes back from a move that scrolls; a press that stays within the threshold gives false in
// all its phases.
bool ScrollView::interceptTouch(Phase phase, Touch* touch, Node*) {
    switch (phase) {
        case Phase::Began: beginDrag(touch); return false;
        case Phase::Moved: return dragTo(touch);
        case Phase::Ended:
        case Phase::Cancelled: endDrag(touch); return false;
    }
    return false;
}

bool ScrollView::beginDrag(Touch* touch) {
    if (!touchEnabled_ || direction_ == Direction::None) return false;
    if (drag_.touch && drag_.touch.get() != touch) {
        if (drag_.touch->getID() != touch->getID()) return false;  // one finger at a time
        drag_ = Drag();  // the same finger down again: the old touch was lost without an end
    }
    // Catches gliding content where it is: stopping leaves the container in place, and that place
    // becomes the start position below.
    stopGlide();
    drag_.touch = touch;
    drag_.scrolling = false;
    // Measured in the view's space and not the container's, because the container moves during the
    // drag and would shift the reference point.
    drag_.startPoint = convertToNodeSpace(touch->getLocation());
    drag_.startPosition = container_->getPosition();
    return true;
}

bool ScrollView::dragTo(Touch* touch) {
    if (drag_.touch.get() != touch) return false;
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    Vec2 delta = point - drag_.startPoint;
    // Locked axes are zeroed before the threshold test, so a sideways move cannot start a vertical
    // scroll.
    if (!scrollsX()) delta.x = 0;
    if (!scrollsY()) delta.y = 0;
    if (!drag_.scrolling) {
        if (delta.length() <= kScrollThreshold) return false;
        // The scroll starts here; the content follows the finger from this point on.
        drag_.scrolling = true;
        // Starting afresh here keeps the content from jumping by the distance already spent on the
        // threshold.
        drag_.startPoint = point;
        drag_.startPosition = container_->getPosition();
        return true;
    }
    // Worked out from the start of the scroll and not from the last shown position; otherwise the
    // resistance would be applied again on each move.
    const Vec2 wanted = drag_.startPosition + delta;
    const Vec2 lo = minPosition();
    const Size view = getContentSize();
    const Vec2 shown = bounce_ ? Vec2(resist(wanted.x, lo.x, 0, view.width), resist(wanted.y, lo.y, 0, view.height))
                               : clampToRange(wanted);
    container_->setPosition(shown);
    return true;
}

void ScrollView::endDrag(Touch* touch) {
    if (!drag_.touch || drag_.touch.get() != touch) return;
    // The touch argument is not used after this reset, as setTouchEnabled passes the very pointer
    // held in drag_.
    drag_ = Drag();
    startGlideBack();
}

void ScrollView::onExit() {
    // Cleared directly and not through endDrag, which could schedule a glide on a view that is
    // leaving.
    drag_ = Drag();  // a touch in progress never ends here once the view has left the scene
    Node::onExit();
}

// ---- gliding back into range

void ScrollView::startGlideBack() {
    const Vec2 from = container_->getPosition(), to = clampToRange(from);
    // Content already in range needs no glide, which is how a drag inside the limits ends.
    if (from == to) return;
    glide_ = Glide{true, from, to, 0};
    schedule([this](float dt) { stepGlide(dt); }, kGlideKey);
}

void ScrollView::stopGlide() {
    if (!glide_.running) return;
    glide_ = Glide();
    unschedule(kGlideKey);
}

void ScrollView::stepGlide(float dt) {
    if (!glide_.running) return;
    glide_.elapsed += dt;
    // Capped at 1 so that a long frame cannot carry the content past its target.
    const float t = std::min(1.0f, glide_.elapsed / kBounceBackDuration);
    // Halfway through, t = 0.5 gives 1 - 0.125 = 0.875, so a glide from 80 to 0 stands at 10.
    const float eased = 1 - (1 - t) * (1 - t) * (1 - t);  // fast at first, settling gently
    // The last step sets the target itself, so rounding cannot leave the container slightly off
    // it.
    container_->setPosition(t >= 1 ? glide_.to : glide_.from + (glide_.to - glide_.from) * eased);
    if (t >= 1) stopGlide();
}

// ---- drawing

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    if (!clipping_) {
        Node::visit(renderer, parentToWorld);
    } else {
        // The renderer clips to axis-aligned rectangles: a rotated or skewed view clips to the
        // bounding box of its rectangle in world space. Children wholly outside it are not
        // even visited.
        const Size size = getContentSize();
        const Rect view = toWorld.apply(Rect(0, 0, size.width, size.height));
        renderer.pushClipRect(view);
        container_->cullTo(view);
        Node::visit(renderer, parentToWorld);
        // The rectangle holds for this visit alone; if it stayed, turning clipping off later would
        // still leave children out.
        container_->cullTo(std::nullopt);
        // Popped before the bars are drawn, so the view's clip does not apply to them.
        renderer.popClipRect();
    }
    if (scrollBar_) drawScrollBars(renderer, toWorld);
}

void ScrollView::drawScrollBars(Renderer& renderer, const AffineTransform& toWorld) {
    constexpr float kThickness = 4, kMargin = 2;
    constexpr Color4B kBarColor{64, 64, 64, 128};  // premultiplied grey at half opacity
    const Size view = getContentSize(), inner = container_->getContentSize();
    // The clamped position keeps the bars inside the view while the content is pulled past an end.
    const Vec2 lo = minPosition(), at = clampToRange(container_->getPosition());
    if (scrollsY() && inner.height > view.height) {
        // The bar takes the same share of the view as the view takes of the content: 400 over 1000
        // gives 160, and it does not get shorter than 8.
        const float length = std::max(2 * kThickness, view.height * view.height / inner.height);
        // With lo.y = -600 and the content at -300, down is 0.5, and a bar of 160 in a view of 400
        // sits at y = 120; at the top it sits at 240.
        const float down = lo.y < 0 ? (at.y - lo.y) / -lo.y : 0;  // 0 with the top shown
        const float y = view.height - length - down * (view.height - length);
        renderer.drawSolidRect(toWorld * AffineTransform::translation(view.width - kThickness - kMargin, y),
                               Size(kThickness, length), kBarColor);
    }
    if (scrollsX() && inner.width > view.width) {
        const float length = std::max(2 * kThickness, view.width * view.width / inner.width);
        // Both values are zero or negative, so the quotient runs from 0 to 1: -150 of -600 gives
        // 0.25.
        const float across = lo.x < 0 ? at.x / lo.x : 0;  // 0 with the left edge shown
        renderer.drawSolidRect(toWorld * AffineTransform::translation(across * (view.width - length), kMargin),
                               Size(length, kThickness), kBarColor);
    }
}

}  // namespace engine::ui
