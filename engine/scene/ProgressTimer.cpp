/*
 * Draws a cut-out of a sprite's picture whose size follows a percentage. The setters store values
 * already brought into range, so visibleRect can compute the shown box from them without further
 * checks; draw then maps that box onto the sprite's texture rectangle and queues one quad. The
 * content size copied in setSprite is the box that both steps measure against.
 */
#include "scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "base/JsonWriter.h"
#include "render/Renderer.h"

namespace engine {

namespace {

// NaN and both infinities become 0, so positive infinity gives 0 and not 1.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Multiplies two fractions held as 0 to 255 and rounds to nearest: 128 and 128 give (16384 + 127)
// / 255 = 64, and 255 leaves the other value as it is.
uint8_t multiply(uint8_t a, uint8_t b) { return uint8_t((unsigned(a) * unsigned(b) + 127) / 255); }

}  // namespace

ProgressTimer::ProgressTimer() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = autoreleased(new ProgressTimer());
    timer->setSprite(sprite);
    return timer;
}

void ProgressTimer::writeDumpFields(JsonWriter& out) const { out.field("percent", double(percentage_)); }

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setMidpoint(Vec2 midpoint) { midpoint_ = Vec2(unit(midpoint.x), unit(midpoint.y)); }

void ProgressTimer::setBarChangeRate(Vec2 rate) { rate_ = Vec2(unit(rate.x), unit(rate.y)); }

void ProgressTimer::setPercentage(float percentage) {
    // std::clamp would let NaN through, and it would then spread into the visible rectangle.
    if (std::isnan(percentage)) return;
    percentage_ = std::clamp(percentage, 0.0f, 100.0f);
}

Rect ProgressTimer::visibleRect() const {
    const float p = percentage_ / 100.0f;
    // Along one axis: the visible fraction and where it starts, both of the box.
    auto axis = [&](float mid, float rate, float length, float& start, float& extent) {
        if (reverse_ && rate > 0) mid = 1 - mid;
        // With mid 0.5, rate 1, p 0.25 and length 200, fraction is 0.25, start 75 and extent 50.
        const float fraction = 1 - rate + rate * p;
        start = mid * (1 - fraction) * length;
        extent = fraction * length;
    };
    const Size size = getContentSize();
    Rect r;
    axis(midpoint_.x, rate_.x, size.width, r.origin.x, r.size.width);
    axis(midpoint_.y, rate_.y, size.height, r.origin.y, r.size.height);
    return r;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!sprite_) return;
    Texture2D* texture = sprite_->getTexture();
    const Size size = getContentSize();
    const Rect visible = visibleRect();
    // The size checks also keep the divisions below away from zero.
    if (!texture || texture->isEmpty() || size.width <= 0 || size.height <= 0 || visible.size.width <= 0 ||
        visible.size.height <= 0)
        return;
    // The matching part of the sprite's texture rectangle (pixels, origin top-left, so y turns
    // over), mirrored inside the rectangle where the sprite is flipped.
    const Rect& full = sprite_->getTextureRect();
    float fx0 = visible.getMinX() / size.width, fx1 = visible.getMaxX() / size.width;
    // A bar filling the lowest quarter of the box gives 0.75 to 1 here, the last rows of the
    // picture.
    float fy0 = 1 - visible.getMaxY() / size.height, fy1 = 1 - visible.getMinY() / size.height;
    // std::pair holds copies, so both new ends come from the old ones: 0 to 0.25 becomes 0.75 to
    // 1.
    if (sprite_->isFlippedX()) std::tie(fx0, fx1) = std::pair(1 - fx1, 1 - fx0);
    if (sprite_->isFlippedY()) std::tie(fy0, fy1) = std::pair(1 - fy1, 1 - fy0);
    const Rect part(full.getMinX() + fx0 * full.size.width, full.getMinY() + fy0 * full.size.height,
                    (fx1 - fx0) * full.size.width, (fy1 - fy0) * full.size.height);
    const Color3B tint{multiply(color_.r, sprite_->getColor().r), multiply(color_.g, sprite_->getColor().g),
                       multiply(color_.b, sprite_->getColor().b)};
    const uint8_t opacity = multiply(getDisplayedOpacity(), sprite_->getOpacity());
    renderer.drawQuad(texture, sprite_->getBlendFunc(),
                      toWorld * AffineTransform::translation(visible.getMinX(), visible.getMinY()), visible.size,
                      texCoordsFor(*texture, part, sprite_->isFlippedX(), sprite_->isFlippedY()),
                      premultipliedColor(tint, opacity));
}

}  // namespace engine
