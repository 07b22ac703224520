#include "kit/HitDetectHelper.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "render/Renderer.h"
#include "scene/Stage.h"

using namespace engine;

namespace {

// The engine's assertion line: the message, then where it failed.
void assertionFailed(const char* message, const char* function, int line) {
    log("Assert failed: %s (Classes/HitDetectHelper.cpp, %s, line %d)", message, function, line);
}

// Whether `point` lies within `margin` of the picture as the test draws it: from the origin by
// its scaled size (to the left or down for a negative scale).
bool nearDrawnPicture(const Sprite& sprite, Vec2 point, float margin) {
    const float w = sprite.getContentSize().width * sprite.getScaleX();
    const float h = sprite.getContentSize().height * sprite.getScaleY();
    return point.x > std::min(0.0f, w) - margin && point.x < std::max(0.0f, w) + margin &&
           point.y > std::min(0.0f, h) - margin && point.y < std::max(0.0f, h) + margin;
}

}  // namespace

RenderTexture* HitDetectHelper::_sharedRenderTexture = nullptr;
HitDetectHelper::HitDetectHelperNode* HitDetectHelper::_helperNode = nullptr;

// ---- the helper node

HitDetectHelper::HitDetectHelperNode* HitDetectHelper::HitDetectHelperNode::create(const Vec2& point) {
    auto* node = new HitDetectHelperNode();
    if (!node->init(point)) {
        delete node;
        return nullptr;
    }
    return autoreleased(node);
}

bool HitDetectHelper::HitDetectHelperNode::init(const Vec2& point) {
    reset();
    pixelPoint_ = point;
    return true;  // a plain node has nothing more to set up
}

void HitDetectHelper::HitDetectHelperNode::reset() {
    pixelRead_ = false;
    pixelValue_ = {};
}

void HitDetectHelper::HitDetectHelperNode::draw(Renderer& renderer, const AffineTransform&) {
    // The command runs after everything queued before it, so it sees the sprite drawn just
    // before this node.
    queuedOn_ = &renderer;
    renderer.addCustomCommand([this] { readPixel(); });
}

void HitDetectHelper::HitDetectHelperNode::readPixel() {
    Renderer* renderer = queuedOn_ ? queuedOn_ : &Stage::get().renderer();
    uint8_t rgba[4] = {};
    if (renderer) renderer->readPixels(int(pixelPoint_.x), int(pixelPoint_.y), 1, 1, rgba);
    for (size_t i = 0; i < pixelValue_.size(); ++i) pixelValue_[i] = rgba[i];
    pixelRead_ = true;
}

uint8_t HitDetectHelper::HitDetectHelperNode::getPixelValue(int index) const {
    if (!pixelRead_) assertionFailed("Pixel not read yet.", "getPixelValue", __LINE__);
    if (index < 0 || index > 3) {
        assertionFailed("Out of bounds.", "getPixelValue", __LINE__);
        return 0;
    }
    return pixelValue_[size_t(index)];
}

// ---- the test

bool HitDetectHelper::hitTest(Sprite* sprite, const Vec2& point) {
    const Stage& stage = Stage::get();
    Renderer& renderer = stage.renderer();
    if (!sprite) return false;
    const Size win = stage.designSize();
    Size frame = renderer.getFramePixels();
    if (frame.width <= 0 || frame.height <= 0) frame = win;

    // What the pass would answer, without one: a hidden sprite draws nothing, and a point well
    // outside the drawn picture (more than a window pixel away: the pass reads the pixel whose
    // corner is at the point) has nothing at the origin. The colouring search tests a hidden
    // sprite for every part, and mostly points outside the visible one.
    if (!sprite->isVisible() || !nearDrawnPicture(*sprite, point, 1 + std::max(win.width / frame.width,
                                                                                win.height / frame.height)))
        return false;

    if (!_sharedRenderTexture) {
        _sharedRenderTexture = RenderTexture::create(1, 1);
        _sharedRenderTexture->retain();
        _sharedRenderTexture->setKeepMatrix(true);
        _sharedRenderTexture->setAutoDraw(false);
    }
    // Set on every use: the window (and so its pixel size) may change between two tests.
    // The window's design rectangle spans the frame's pixels, and the target's only pixel is
    // the window's pixel at the origin.
    _sharedRenderTexture->setVirtualViewport(Vec2::zero(), Rect(0, 0, win.width, win.height),
                                             Rect(0, 0, frame.width, frame.height));

    if (!_helperNode) {
        _helperNode = HitDetectHelperNode::create(Vec2::zero());
        _helperNode->retain();
    } else {
        _helperNode->reset();
    }

    _sharedRenderTexture->beginWithClear(0, 0, 0, 0);

    // The pixel under `point` goes to the origin: anchor at the bottom-left corner, moved back
    // by the point, upright. The scale stays, so the point is in scaled units.
    const Vec2 position = sprite->getPosition(), anchor = sprite->getAnchorPoint();
    const float rotationX = sprite->getRotationSkewX(), rotationY = sprite->getRotationSkewY();
    const float skewX = sprite->getSkewX(), skewY = sprite->getSkewY();
    sprite->setAnchorPoint(Vec2::zero());
    sprite->setPosition(-point.x, -point.y);
    sprite->setRotationSkewX(0);
    sprite->setRotationSkewY(0);
    sprite->setSkewX(0);
    sprite->setSkewY(0);

    sprite->visit(renderer, AffineTransform::identity());
    _helperNode->visit(renderer, AffineTransform::identity());

    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    sprite->setRotationSkewX(rotationX);
    sprite->setRotationSkewY(rotationY);
    sprite->setSkewX(skewX);
    sprite->setSkewY(skewY);

    _sharedRenderTexture->end();
    renderer.render();

    for (int channel = 0; channel < 4; ++channel)
        if (_helperNode->getPixelValue(channel) != 0) return true;
    return false;
}
