/*
 * Turns one finger's touch into press events for a button, while the containers around it watch
 * the touch and may take it over. onBegan accepts a finger and records the interceptors among the
 * ancestors; each later phase goes through offer to them before the button reports its own event,
 * and forget returns to idle. The followed touch (touchId_) and the live press (pressActive_) are
 * separate, because a press can end early while containers still need the rest of the touch.
 * Drawing only reads the enabled and highlighted state that these steps leave behind.
 */
#include "scene/Button.h"

#include "base/JsonWriter.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

namespace engine::ui {

namespace {

// Null when the node is not an interceptor. containers_ holds only nodes that passed this cast, so
// offer uses the result unchecked.
TouchInterceptor* asInterceptor(Node* node) { return dynamic_cast<TouchInterceptor*>(node); }

}  // namespace

// Takes the point back into the node's own space, so a rotated or scaled node is tested against
// its plain rectangle.
bool hitsContentBox(const Node& node, Vec2 worldPoint) {
    const Size size = node.getContentSize();
    if (size.width <= 0 || size.height <= 0) return false;
    const AffineTransform toWorld = node.getNodeToWorldTransform();
    // A node scaled to zero on one axis, say a = 0, d = 1, b = c = 0, has determinant 0 and no
    // inverse, so it cannot be hit.
    if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0) return false;
    return Rect(0, 0, size.width, size.height).containsPoint(toWorld.inverse().apply(worldPoint));
}

// One hidden ancestor, or one container whose view excludes the point, is enough to refuse. A
// button scrolled out of its container's view therefore takes no touch there.
bool isReachableAt(const Node& node, Vec2 worldPoint) {
    if (!node.isVisible()) return false;
    for (Node* p = node.getParent(); p; p = p->getParent()) {
        if (!p->isVisible()) return false;
        if (const TouchInterceptor* container = asInterceptor(p); container && !container->isInsideView(worldPoint))
            return false;
    }
    return true;
}

Button::Button() : listener_(EventListenerTouchOneByOne::create()) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onFinished(t, TouchInterceptor::Phase::Ended); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onFinished(t, TouchInterceptor::Phase::Cancelled); };
    // The node removes its listeners when it dies.
    Stage::get().eventDispatcher().addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& disabledImage) {
    auto* button = autoreleased(new Button());
    button->loadTextures(normalImage, pressedImage, disabledImage);
    return button;
}

void Button::loadTextures(const std::string& normalImage, const std::string& pressedImage,
                          const std::string& disabledImage) {
    auto load = [](Picture& picture, const std::string& file) {
        picture.file = file;
        picture.texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    };
    load(normal_, normalImage);
    load(pressed_, pressedImage);
    load(disabled_, disabledImage);
    // The normal picture alone sets the touch area. If it does not show, the size is zero and
    // hitsContentBox refuses all points.
    setContentSize(normal_.shows() ? normal_.texture->getContentSize() : Size());
}

// A state without a picture of its own falls back to the normal one.
const Button::Picture& Button::shown() const {
    if (!enabled_ && disabled_.shows()) return disabled_;
    if (enabled_ && highlighted_ && pressed_.shows()) return pressed_;
    return normal_;
}

std::string Button::assetFile() const { return shown().file; }

void Button::writeDumpFields(JsonWriter& out) const { out.field("enabled", enabled_); }

void Button::setSwallowTouches(bool swallow) { listener_->setSwallowTouches(swallow); }

bool Button::isSwallowTouches() const { return listener_->isSwallowTouches(); }

// Enabling again during the same touch does not revive the press: pressActive_ stays false until
// the next onBegan.
void Button::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled) {
        // The press ends without a word; containers still follow the touch to its end.
        pressActive_ = false;
        highlighted_ = false;
    }
}

bool Button::onBegan(Touch* touch) {
    RefPtr<Button> keep(this);  // the callback may remove the button
    if (touchId_ == touch->getID()) {
        // The same finger down again: the touch followed before was lost without an end.
        offer(TouchInterceptor::Phase::Cancelled, touch);
        forget();
    }
    // touchId_ is -1 while no touch is followed, so a second finger is refused until the first one
    // is done.
    if (!enabled_ || touchId_ != -1) return false;
    const Vec2 at = touch->getLocation();
    if (!hitsContentBox(*this, at) || !isReachableAt(*this, at)) return false;
    touchId_ = touch->getID();
    pressActive_ = true;
    highlighted_ = true;
    containers_.clear();
    takenBy_.reset();
    // Walking up from the parent puts the innermost container first, which gives it the first
    // chance to take a move.
    for (Node* p = getParent(); p; p = p->getParent())
        if (asInterceptor(p)) containers_.emplace_back(p);
    offer(TouchInterceptor::Phase::Began, touch);
    report(TouchEventType::BEGAN);
    return true;
}

// Returns the container only on the move where it takes the touch; from then on that container
// alone hears the later phases. With an inner and an outer container, if the outer one takes a
// move, the inner has already seen Moved and then gets Cancelled. If the inner one takes it, the
// outer gets Cancelled without seeing that move.
Node* Button::offer(TouchInterceptor::Phase phase, Touch* touch) {
    if (takenBy_) {
        asInterceptor(takenBy_.get())->interceptTouch(phase, touch, this);
        return nullptr;
    }
    const auto containers = containers_;  // a container's handler may end this touch
    for (const RefPtr<Node>& c : containers) {
        if (!asInterceptor(c.get())->interceptTouch(phase, touch, this) || phase != TouchInterceptor::Phase::Moved)
            continue;
        takenBy_ = c;
        for (const RefPtr<Node>& other : containers)
            if (other != c) asInterceptor(other.get())->interceptTouch(TouchInterceptor::Phase::Cancelled, touch, this);
        return c.get();
    }
    return nullptr;
}

void Button::onMoved(Touch* touch) {
    if (touch->getID() != touchId_) return;
    RefPtr<Button> keep(this);
    // CANCELED goes out only if the press was still live, so a button disabled earlier in the
    // touch stays silent.
    if (offer(TouchInterceptor::Phase::Moved, touch) && pressActive_) {
        pressActive_ = false;
        highlighted_ = false;
        report(TouchEventType::CANCELED);
        return;
    }
    if (!pressActive_) return;
    const Vec2 at = touch->getLocation();
    // Sliding off the button drops the highlight but keeps the press, and sliding back restores
    // it. MOVED is reported in both cases.
    highlighted_ = hitsContentBox(*this, at) && isReachableAt(*this, at);
    report(TouchEventType::MOVED);
}

void Button::onFinished(Touch* touch, TouchInterceptor::Phase phase) {
    if (touch->getID() != touchId_) return;
    RefPtr<Button> keep(this);
    offer(phase, touch);
    // Read after offer, since a container's handler may have disabled the button, and before
    // forget clears it. Forgetting first means the callback finds the button idle.
    const bool active = pressActive_;
    const Vec2 at = touch->getLocation();
    const bool inside = phase == TouchInterceptor::Phase::Ended && hitsContentBox(*this, at) && isReachableAt(*this, at);
    forget();
    if (active) report(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Button::forget() {
    touchId_ = -1;
    pressActive_ = false;
    highlighted_ = false;
    containers_.clear();
    takenBy_.reset();
}

// Neither the callback nor the containers hear of a touch dropped this way.
void Button::onExit() {
    // A touch in progress never ends here once the button has left the running scene.
    forget();
    Node::onExit();
}

void Button::report(TouchEventType type) {
    if (callback_) {
        const TouchCallback callback = callback_;  // the callback may replace itself
        callback(this, type);
    }
}

void Button::draw(Renderer& renderer, const AffineTransform& toWorld) {
    const Picture& picture = shown();
    if (!picture.shows()) return;
    Texture2D* texture = picture.texture.get();
    const Size box = getContentSize();
    const Size own = texture->getContentSize();
    const float zoom = highlighted_ && enabled_ ? 1 + zoom_ : 1;
    const Size drawn(own.width * zoom, own.height * zoom);
    // Centres the picture in the content box. With a 100 wide box and picture and zoom_ at 0.1, a
    // pressed button draws 110 wide from -5, growing 5 on each side while the touch area stays
    // 100.
    const AffineTransform at = toWorld * AffineTransform::translation((box.width - drawn.width) / 2,
                                                                      (box.height - drawn.height) / 2);
    renderer.drawQuad(texture, blend_, at, drawn,
                      texCoordsFor(*texture, Rect(Vec2::zero(), own), false, false),
                      premultipliedColor(color_, getDisplayedOpacity()));
}

}  // namespace engine::ui
