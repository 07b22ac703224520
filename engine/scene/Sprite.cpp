/*
 * Shows a texture, or a rectangle of one, as a single quad. The ways of setting a picture meet in
 * show(), which stores the texture and passes the rectangle on; that sets the content size and
 * recomputes cached texture coordinates. Flips recompute the coordinates alone, and draw() only
 * combines the cached values with the current tint and opacity.
 */
#include "scene/Sprite.h"

#include <utility>

#include "render/TextureCache.h"

namespace engine {

QuadTexCoords texCoordsFor(const Texture2D& texture, const Rect& rect, bool flipX, bool flipY) {
    const float w = float(texture.getPixelsWide()), h = float(texture.getPixelsHigh());
    // A texture without pixels would divide by zero, so it gets default coordinates.
    if (w <= 0 || h <= 0) return {};
    // Pixels become fractions of the texture: x from 16 to 48 in a width of 64 gives 0.25 to 0.75.
    float left = rect.getMinX() / w, right = rect.getMaxX() / w;
    // v counts storage rows: from the top for a picture, from the bottom for a render target.
    float top = rect.getMinY() / h, bottom = rect.getMaxY() / h;
    if (texture.isBottomUp()) {
        top = 1 - top;
        bottom = 1 - bottom;
    }
    if (flipX) std::swap(left, right);
    if (flipY) std::swap(top, bottom);
    // Corner order is bottom left, bottom right, top left, top right.
    return {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
}

Color4B premultipliedColor(Color3B c, uint8_t opacity) {
    const unsigned a = opacity;
    // Adding 127 rounds to the nearest value: 1 at opacity 128 gives 255 / 255 = 1, where plain
    // division would give 0.
    auto pm = [a](uint8_t v) { return uint8_t((unsigned(v) * a + 127) / 255); };
    return {pm(c.r), pm(c.g), pm(c.b), opacity};
}

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite* Sprite::create() { return autoreleased(new Sprite()); }

Sprite* Sprite::create(const std::string& file) {
    Sprite* sprite = create();
    sprite->setTexture(file);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Sprite* sprite = create();
    sprite->setTexture(texture);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    Sprite* sprite = create();
    sprite->show(texture, rect, texture ? texture->getName() : std::string());
    return sprite;
}

void Sprite::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    show(texture, Rect(Vec2::zero(), texture->getContentSize()), file);
}

void Sprite::setTexture(Texture2D* texture) {
    const Rect rect = texture ? Rect(Vec2::zero(), texture->getContentSize()) : Rect();
    show(texture, rect, texture ? texture->getName() : std::string());
}

void Sprite::show(Texture2D* texture, const Rect& rect, std::string file) {
    texture_ = texture;
    file_ = std::move(file);
    // The texture must be stored before this call, which reads it for the coordinates. Without a
    // usable picture the size becomes 0, but the file name is kept.
    setTextureRect(texture_ && !texture_->isEmpty() ? rect : Rect());
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
    updateTexCoords();
}

void Sprite::setFlippedX(bool flipped) {
    flippedX_ = flipped;
    updateTexCoords();
}

void Sprite::setFlippedY(bool flipped) {
    flippedY_ = flipped;
    updateTexCoords();
}

void Sprite::updateTexCoords() {
    texCoords_ = texture_ ? texCoordsFor(*texture_, rect_, flippedX_, flippedY_) : QuadTexCoords{};
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (!texture_ || texture_->isEmpty()) return;
    renderer.drawQuad(texture_.get(), blend_, toWorld, getContentSize(), texCoords_,
                      premultipliedColor(color_, getDisplayedOpacity()));
}

}  // namespace engine
