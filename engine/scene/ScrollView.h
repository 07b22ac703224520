#pragma once
// A scroll view: a view rectangle (the node's content size, anchored at its bottom-left corner)
// through which a larger inner container is seen and dragged.
//
// Content. Children added to the scroll view (through a ScrollView pointer: addChild,
// removeChild, getChildren, getChildByTag and the like are redirected) go into the inner
// container, whose bottom-left corner sits at the container position in the view's space. The
// container is never smaller than the view on either axis; a smaller size is taken as the
// view's. After a size change the content's top-left corner is shown, at the view's top-left.
// The position stays within the scroll range: from (view - inner) to (0, 0) on each axis that
// the direction allows; the other axis does not move.
//
// Drawing. With clipping on (the default) the children of the container are cut at the view
// rectangle (at its bounding box on screen when the view is rotated or skewed), and children
// lying wholly outside it are not visited at all. An optional scroll bar (on by default) shows
// where the view is.
//
// Dragging. A touch that begins inside the view (and reaches it: see Button.h) and moves more
// than kScrollThreshold design units along an allowed axis becomes a scroll: from then on the
// content follows the finger, measured in the view's own space (so scaled parents scroll
// right). Without bounce the position is held in the scroll range; with bounce it may be pulled
// beyond the range against a resistance and, when the finger lifts, glides back into range over
// kBounceBackDuration, frame by frame through the scheduler (no wall clock). A touch beginning
// during the glide stops it. There is no inertia: the content stops where the finger lifts.
//
// Buttons inside. The dispatcher offers a touch to the topmost node first, so a button inside
// the view hears the touch before the scroll view's own listener, claims it and swallows it.
// The scroll view still sees it through the TouchInterceptor hook: the button offers every
// phase to the containers above it; the scroll view follows the touch exactly as if it had
// claimed it itself, and once the movement passes the threshold it takes the touch over: the
// button reports CANCELED and never ENDED, so a scroll never selects, while a plain tap still
// gives the button BEGAN and ENDED. A touch that the scroll view follows through a button is
// not followed twice when its own listener hears it as well (a button that does not swallow).
// The view also hides the content outside it from touches: a button scrolled out of view cannot
// be pressed there.
#include <optional>
#include <string>
#include <vector>

#include "base/Math.h"
#include "base/Ref.h"
#include "scene/Button.h"
#include "scene/EventDispatcher.h"
#include "scene/Node.h"

namespace engine::ui {

class ScrollView : public Node, public TouchInterceptor {
public:
    enum class Direction { None, Vertical, Horizontal, Both };
    // How far a touch moves along an allowed axis before it is a scroll, in design units.
    static constexpr float kScrollThreshold = 8;
    static constexpr float kBounceBackDuration = 0.3f;

    // A vertical view of size 0 with bounce off, the scroll bar, clipping and touch on.
    static ScrollView* create();
    ~ScrollView() override;

    const char* typeName() const override { return "ScrollView"; }

    // The view's size.
    void setContentSize(Size size) override;
    void setInnerContainerSize(Size size);
    Size getInnerContainerSize() const;
    Node* getInnerContainer() const;
    // The container's bottom-left corner in the view, held in the scroll range.
    void setInnerContainerPosition(Vec2 position);
    Vec2 getInnerContainerPosition() const;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    void setScrollBarEnabled(bool on) { scrollBar_ = on; }
    bool isScrollBarEnabled() const { return scrollBar_; }
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }
    // Off: the view neither scrolls nor takes touches over; buttons inside still work.
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;

    // A drag is moving the content now.
    bool isScrolling() const { return drag_.scrolling; }
    // The content is gliding back into the scroll range.
    bool isBouncingBack() const { return glide_.running; }

    // ---- children: those of the inner container
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    // ---- TouchInterceptor
    bool isInsideView(Vec2 worldPoint) const override;
    bool interceptTouch(Phase phase, Touch* touch, Node* widget) override;

    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    ScrollView();

private:
    class Container;
    struct Drag {
        RefPtr<Touch> touch;      // the touch followed, while there is one
        bool scrolling = false;
        Vec2 startPoint;          // where the finger was when the scroll (re)started, view space
        Vec2 startPosition;       // the container's position then
    };
    struct Glide {
        bool running = false;
        Vec2 from, to;
        float elapsed = 0;
    };

    bool scrollsX() const { return direction_ == Direction::Horizontal || direction_ == Direction::Both; }
    bool scrollsY() const { return direction_ == Direction::Vertical || direction_ == Direction::Both; }
    Vec2 minPosition() const;  // the lower end of the scroll range; (0, 0) is the upper end
    Vec2 clampToRange(Vec2 position) const;
    void layoutContainer();
    // Starts following a touch; false when the view does not scroll or follows another touch.
    bool beginDrag(Touch* touch);
    // Follows a move; true while (and from the moment that) the touch is a scroll.
    bool dragTo(Touch* touch);
    void endDrag(Touch* touch);
    void startGlideBack();
    void stopGlide();
    void stepGlide(float dt);
    void drawScrollBars(Renderer& renderer, const AffineTransform& toWorld);

    RefPtr<Container> container_;
    Size requestedInner_;
    RefPtr<EventListenerTouchOneByOne> listener_;
    Direction direction_ = Direction::Vertical;
    bool bounce_ = false;
    bool scrollBar_ = true;
    bool clipping_ = true;
    bool touchEnabled_ = true;
    Drag drag_;
    Glide glide_;
};

}  // namespace engine::ui
