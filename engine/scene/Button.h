#pragma once
// A push button, and what touch widgets share: the touch phases a widget reports, the rule for
// whether a touch can reach a widget at all, and the hook through which a container (a scroll
// view) takes over a touch that a widget inside it has claimed.
//
// Button. Shows its normal picture; the pressed one while a touch that began on it is held
// inside it; the disabled one while disabled (a state without a picture of its own shows the
// normal picture). The content size is the normal picture's; every picture is drawn at its own
// size, centred in the box. The anchor is the centre.
//
// Touches. The button registers its own one-by-one touch listener at scene-graph priority for
// itself, swallowing by default, so a touch it claims reaches nothing below it. It claims a
// touch that begins inside its box, hit-tested in world space through its full transform (so it
// works under scaled or rotated parents, such as a layer squeezed for a wide screen), when it is
// enabled, it and all its ancestors are visible, and the point lies inside the view of every
// container above it (a button scrolled out of a scroll view's view cannot be touched). The
// callback then hears BEGAN, MOVED for each move, and at the end ENDED if the touch ends inside
// the box (under the same rules), else CANCELED. Disabling the button during a touch drops the
// touch quietly. The callback may remove or disable the button.
//
// Containers. While the button holds a touch it offers every phase to the TouchInterceptor
// containers above it, nearest first. A container returns true from a moved phase when it takes
// the touch over (a scroll view does once the finger has moved beyond its scroll threshold):
// the button then reports CANCELED, shows its normal picture again, never reports ENDED for that
// touch, and passes the rest of the touch to that container alone (the other containers are told
// the touch was cancelled). So the button swallows the touch, the scroll view still sees every
// move of it, and a scroll never selects.
#include <functional>
#include <string>
#include <vector>

#include "base/Math.h"
#include "base/Ref.h"
#include "platform/Touch.h"
#include "render/BlendFunc.h"
#include "render/Texture2D.h"
#include "scene/EventDispatcher.h"
#include "scene/Node.h"

namespace engine::ui {

// The phases a widget reports to its callback.
enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };

// A container that shows only part of its content and may take over touches that widgets
// inside it claimed.
class TouchInterceptor {
public:
    using Phase = EventDispatcher::TouchPhase;

    // Whether a point (world space, design units) lies where the container shows its content.
    virtual bool isInsideView(Vec2 worldPoint) const = 0;
    // A phase of a touch that `widget`, a descendant, claimed. True from a moved phase takes the
    // touch over; later phases then come to this container alone.
    virtual bool interceptTouch(Phase phase, Touch* touch, Node* widget) = 0;

protected:
    ~TouchInterceptor() = default;
};

// Whether `worldPoint` lies inside the node's content box, through its full transform. A box of
// no size, or a node collapsed to scale 0, contains nothing.
bool hitsContentBox(const Node& node, Vec2 worldPoint);

// Whether a touch at `worldPoint` can reach `node`: it and all its ancestors are visible and
// the point lies inside the view of every TouchInterceptor container above it.
bool isReachableAt(const Node& node, Vec2 worldPoint);

class Button : public Node {
public:
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    // "" for a state without a picture of its own.
    static Button* create(const std::string& normalImage, const std::string& pressedImage = "",
                          const std::string& disabledImage = "");
    void loadTextures(const std::string& normalImage, const std::string& pressedImage = "",
                      const std::string& disabledImage = "");

    const char* typeName() const override { return "Button"; }
    // The file of the picture shown now.
    std::string assetFile() const override;
    // The file of the normal picture, whatever the button shows now.
    const std::string& getNormalFile() const { return normal_.file; }
    // The pictures of the normal, pressed and disabled states (null where a state has none).
    std::vector<Texture2D*> getTextures() const {
        return {normal_.texture.get(), pressed_.texture.get(), disabled_.texture.get()};
    }
    void writeDumpFields(JsonWriter& out) const override;

    // The one callback; a new one replaces the old.
    void addTouchEventListener(TouchCallback callback) { callback_ = std::move(callback); }

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Whether a touch holds the button down inside its box now.
    bool isHighlighted() const { return highlighted_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    // While pressed, the picture is drawn (1 + zoom) times larger about the box centre (the
    // node's own scale is left alone, so scale actions on the button are not disturbed). 0 by
    // default.
    void setZoomScale(float zoom) { zoom_ = zoom; }
    float getZoomScale() const { return zoom_; }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void onExit() override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Button();

private:
    struct Picture {
        RefPtr<Texture2D> texture;
        std::string file;
        bool shows() const { return texture && !texture->isEmpty(); }
    };
    const Picture& shown() const;
    bool onBegan(Touch* touch);
    void onMoved(Touch* touch);
    void onFinished(Touch* touch, TouchInterceptor::Phase phase);
    void report(TouchEventType type);
    // Offers a phase to the containers; returns the one that took the touch over, if any.
    Node* offer(TouchInterceptor::Phase phase, Touch* touch);
    void forget();

    Picture normal_, pressed_, disabled_;
    TouchCallback callback_;
    RefPtr<EventListenerTouchOneByOne> listener_;
    bool enabled_ = true;
    bool highlighted_ = false;
    float zoom_ = 0;
    BlendFunc blend_;

    // The touch being followed, while there is one.
    int touchId_ = -1;
    bool pressActive_ = false;  // still this button's press (not cancelled, disabled or taken)
    std::vector<RefPtr<Node>> containers_;  // TouchInterceptor ancestors, nearest first
    RefPtr<Node> takenBy_;
};

}  // namespace engine::ui
